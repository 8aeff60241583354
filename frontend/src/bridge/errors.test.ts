import { describe, expect, it } from "vitest";
import type { Language } from "../types";
import { ApiError, errorText } from "./errors";

const network = new ApiError("NETWORK_ERROR", "无法连接后台API。原始原因：timeout", 0);
const badRequest = new ApiError("BAD_REQUEST", "missing version", 400);
const other = new ApiError("VERSION_RETIRED", "版本已停用", 410, { since: "v1.0.0" });
const backend = new Error("XLSX 导入将在下一版支持，请先使用 TXT 或 CSV");

describe("errorText", () => {
  it.each<[string, unknown, Language | undefined, string]>([
    ["network, en", network, "en", "Network failed: unable to reach the backend API. Check your network connection. If the backend cannot be reached directly from your network, turn on VPN and retry."],
    ["network, zh-TW", network, "zh-TW", "網路連線失敗：无法连接后台API。原始原因：timeout"],
    ["network, zh-CN", network, "zh-CN", "网络连接失败：无法连接后台API。原始原因：timeout"],
    ["network, no language given", network, undefined, "网络连接失败：无法连接后台API。原始原因：timeout"],
    ["bad request, en", badRequest, "en", "Required fields are missing or invalid."],
    ["bad request, zh-TW", badRequest, "zh-TW", "資料填寫不完整或格式不正確。"],
    ["bad request, zh-CN", badRequest, "zh-CN", "资料填写不完整或格式不正确。"],
    ["other service code, en", other, "en", "版本已停用"],
    ["other service code, zh-TW hides the message", other, "zh-TW", "操作失敗，請稍後重試。"],
    ["other service code, zh-CN", other, "zh-CN", "版本已停用"],
    ["backend text, en", backend, "en", "XLSX 导入将在下一版支持，请先使用 TXT 或 CSV"],
    ["backend text, zh-TW", backend, "zh-TW", "XLSX 导入将在下一版支持，请先使用 TXT 或 CSV"],
    ["backend text, zh-CN", backend, "zh-CN", "XLSX 导入将在下一版支持，请先使用 TXT 或 CSV"],
    ["bare value, en", "boom", "en", "Operation failed."],
    ["bare value, zh-TW", 42, "zh-TW", "操作失败。"],
    ["null, zh-CN", null, "zh-CN", "操作失败。"],
  ])("%s", (_name, failure, language, expected) => {
    expect(errorText(failure, language)).toBe(expected);
  });
});

describe("ApiError", () => {
  it("carries its name, code, status and details", () => {
    expect(other).toBeInstanceOf(Error);
    expect(other).toMatchObject({ name: "ApiError", code: "VERSION_RETIRED", status: 410, details: { since: "v1.0.0" } });
    expect(network.details).toBeUndefined();
  });
});

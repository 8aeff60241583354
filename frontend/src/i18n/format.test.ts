import { describe, expect, it } from "vitest";
import { clockText, countNoun, formatCount, regionLabel } from "./format";

describe("regionLabel", () => {
  it.each([
    ["NY", "zh-CN", "NY（纽约）"],
    ["NY", "zh-TW", "NY（纽约）"],
    ["NY", "en", "NY"],
    ["WA", "zh-CN", "WA（华盛顿州）"],
    ["DC", "zh-CN", "DC（华盛顿）"],
    ["未识别", "zh-CN", "未识别（未识别）"],
    ["无效", "zh-TW", "无效（无效）"],
    ["无效", "en", "无效"],
    ["GU", "zh-CN", "GU"],
    ["GU", "en", "GU"],
    ["toString", "zh-CN", "toString"],
  ] as const)("%s in %s is %s", (code, language, expected) => {
    expect(regionLabel(code, language)).toBe(expected);
  });
});

describe("countNoun", () => {
  it.each([
    [0, "0 files"],
    [1, "1 file"],
    [2, "2 files"],
    [20301, "20,301 files"],
  ])("%d is %s", (n, expected) => {
    expect(countNoun(n, "file", "files")).toBe(expected);
  });
});

describe("formatCount", () => {
  it.each([
    [0, "0"],
    [999, "999"],
    [1000, "1,000"],
    [1234567, "1,234,567"],
    [-1234, "-1,234"],
    [Number.NaN, "0"],
  ])("%d is %s", (n, expected) => {
    expect(formatCount(n)).toBe(expected);
  });
});

describe("clockText", () => {
  it.each([
    ["2026-07-20T12:00:00Z", "zh-CN", "2026/07/20 20:00:00"],
    ["2026-07-20T12:00:00Z", "zh-TW", "2026/07/20 20:00:00"],
    ["2026-07-20T12:00:00Z", "en", "2026/07/20 08:00:00"],
    ["2026-01-15T12:00:00Z", "zh-CN", "2026/01/15 20:00:00"],
    ["2026-01-15T12:00:00Z", "en", "2026/01/15 07:00:00"],
    // Midnight in each zone is hour 00, never 24.
    ["2026-01-15T16:00:00Z", "zh-CN", "2026/01/16 00:00:00"],
    ["2026-01-15T05:00:00Z", "en", "2026/01/15 00:00:00"],
    ["2026-03-08T05:30:45Z", "en", "2026/03/08 00:30:45"],
  ] as const)("%s in %s reads %s", (iso, language, expected) => {
    expect(clockText(new Date(iso), language)).toBe(expected);
    expect(clockText(Date.parse(iso), language)).toBe(expected);
  });

  it.each(["not a time", ""])("returns %j unchanged when it is no point in time", (value) => {
    expect(clockText(value, "zh-CN")).toBe(value);
  });
});

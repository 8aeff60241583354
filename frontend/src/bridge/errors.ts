import type { Language } from "../types";

/** A failure of the outside update service. */
export class ApiError extends Error {
  override readonly name = "ApiError";
  readonly code: string;
  readonly status: number;
  readonly details?: Record<string, unknown>;

  constructor(code: string, message: string, status: number, details?: Record<string, unknown>) {
    super(message);
    this.code = code;
    this.status = status;
    this.details = details;
  }
}

export function isApiError(value: unknown): value is ApiError {
  return value instanceof ApiError;
}

function messageOf(failure: unknown): string | undefined {
  return failure instanceof Error ? failure.message : undefined;
}

/**
 * One line of text for any failure. Backend texts pass through unchanged in
 * every language; only the update service's failures are translated.
 */
export function errorText(failure: unknown, language: Language = "zh-CN"): string {
  const api = isApiError(failure) ? failure : undefined;
  if (language === "en") {
    if (api?.code === "NETWORK_ERROR") {
      return "Network failed: unable to reach the backend API. Check your network connection. If the backend cannot be reached directly from your network, turn on VPN and retry.";
    }
    if (api?.code === "BAD_REQUEST") return "Required fields are missing or invalid.";
    return messageOf(failure) ?? "Operation failed.";
  }
  if (language === "zh-TW" && api) {
    if (api.code === "NETWORK_ERROR") return `網路連線失敗：${api.message}`;
    if (api.code === "BAD_REQUEST") return "資料填寫不完整或格式不正確。";
    return "操作失敗，請稍後重試。";
  }
  if (api?.code === "NETWORK_ERROR") return `网络连接失败：${api.message}`;
  if (api?.code === "BAD_REQUEST") return "资料填写不完整或格式不正确。";
  return messageOf(failure) ?? "操作失败。";
}

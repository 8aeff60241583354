// The one request to the outside update service and the reading of its answer.
import { ApiError } from "../bridge/errors";
import type { VersionInfo } from "../types";
import { UI_VERSION } from "./version";

export const VERSION_CHECK_PATH = "/api/version/check";

type FetchFunction = (input: string, init?: RequestInit) => Promise<Response>;

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const nonEmptyText = (value: unknown): string | undefined =>
  typeof value === "string" && value !== "" ? value : undefined;

function serviceFailure(status: number, body: unknown): ApiError {
  const error = isRecord(body) && isRecord(body.error) ? body.error : {};
  const code = nonEmptyText(error.code) ?? `HTTP_${status}`;
  const message = nonEmptyText(error.message) ?? "后台返回异常。";
  let details: Record<string, unknown>;
  if (isRecord(error.details)) {
    details = error.details;
  } else {
    const { code: _code, message: _message, details: _details, ...rest } = error;
    details = rest;
  }
  return new ApiError(code, message, status, Object.keys(details).length > 0 ? details : undefined);
}

/** The client of the outside update service: one GET answered by a JSON envelope. */
export class UpdateServiceClient {
  readonly baseUrl: string;
  private readonly send: FetchFunction;

  constructor(baseUrl: string, send?: FetchFunction) {
    this.baseUrl = baseUrl.replace(/\/+$/, "");
    this.send = send ?? ((input, init) => globalThis.fetch(input, init));
  }

  /** GET base + path with the query; answers the envelope's data, or the whole envelope without it. */
  async request<T = unknown>(path: string, query: Record<string, string> = {}): Promise<T> {
    return (await this.exchange(path, query)).result as T;
  }

  private async exchange(path: string, query: Record<string, string>): Promise<{ status: number; result: unknown }> {
    const search = new URLSearchParams(query).toString();
    const url = `${this.baseUrl}${path}${search ? `?${search}` : ""}`;
    let response: Response;
    let text: string;
    try {
      response = await this.send(url, { method: "GET", headers: { accept: "application/json" } });
      text = await response.text();
    } catch (failure) {
      const reason = failure instanceof Error && failure.message ? failure.message : "网络请求失败";
      throw new ApiError(
        "NETWORK_ERROR",
        `无法连接后台API。请检查网络连接、后台地址是否正确；如果你在大陆网络环境，请先打开VPN后再重试。原始原因：${reason}`,
        0,
      );
    }
    let body: unknown;
    try {
      body = JSON.parse(text);
    } catch {
      body = undefined;
    }
    if (!response.ok || !isRecord(body) || body.ok !== true) {
      throw serviceFailure(response.status, body);
    }
    return { status: response.status, result: "data" in body ? body.data : body };
  }

  /** Asks whether this version must be updated; answers the service's version record. */
  async checkVersion(platform = "windows", version = UI_VERSION): Promise<VersionInfo> {
    const { status, result } = await this.exchange(VERSION_CHECK_PATH, { platform, version });
    // The root puts the answer in place of its record; anything but an object
    // there would break every reader of it, so it counts as an unusable answer.
    if (!isRecord(result)) throw serviceFailure(status, undefined);
    return result as VersionInfo;
  }
}

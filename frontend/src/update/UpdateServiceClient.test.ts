// The requests go through the runtime's own fetch to a real server on 127.0.0.1.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { ApiError } from "../bridge/errors";
import { UpdateServiceClient } from "./UpdateServiceClient";

// A real service on 127.0.0.1 whose next answer each test sets.
type Handler = (req: IncomingMessage, res: ServerResponse) => void;
let server: Server;
let base: string;
let handler: Handler;
let seen: IncomingMessage[] = [];

const json = (status: number, body: unknown): Handler => (_req, res) => {
  res.writeHead(status, { "content-type": "application/json" });
  res.end(JSON.stringify(body));
};
const text = (status: number, body: string): Handler => (_req, res) => {
  res.writeHead(status, { "content-type": "text/html" });
  res.end(body);
};

beforeAll(async () => {
  server = createServer((req, res) => {
    seen.push(req);
    handler(req, res);
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});
afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));
beforeEach(() => {
  seen = [];
});

async function failure(promise: Promise<unknown>): Promise<ApiError> {
  const error = await promise.then(
    () => undefined,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(ApiError);
  return error as ApiError;
}

describe("UpdateServiceClient against a local service", () => {
  it("sends one GET with the query and the accept header, to the base without trailing slashes", async () => {
    const record = { latest_version: "v1.0.4", minimum_version: "v1.0.0", must_update: false, download_url: "", database_date: "2026-07-20", channel: "stable" };
    handler = json(200, { ok: true, data: record });
    const client = new UpdateServiceClient(`${base}///`);
    expect(client.baseUrl).toBe(base);
    await expect(client.checkVersion()).resolves.toEqual(record);
    expect(seen).toHaveLength(1);
    expect(seen[0].method).toBe("GET");
    expect(seen[0].url).toBe("/api/version/check?platform=windows&version=1.0.3");
    expect(seen[0].headers.accept).toBe("application/json");
  });

  it("encodes other platform and version values as query text", async () => {
    handler = json(200, { ok: true, data: {} });
    await new UpdateServiceClient(base).checkVersion("mac os", "1.0&x=1");
    expect(seen[0].url).toBe("/api/version/check?platform=mac+os&version=1.0%26x%3D1");
  });

  it("answers the whole envelope when it has no data member", async () => {
    handler = json(200, { ok: true, latest_version: "v1.0.3" });
    await expect(new UpdateServiceClient(base).checkVersion()).resolves.toEqual({ ok: true, latest_version: "v1.0.3" });
  });

  it.each([
    {
      name: "an error with code, message and details",
      answer: json(400, { ok: false, error: { code: "BAD_REQUEST", message: "version missing", details: { field: "version" } } }),
      expected: { code: "BAD_REQUEST", message: "version missing", status: 400, details: { field: "version" } },
    },
    {
      name: "an error without code: HTTP_ and the status, other members as details",
      answer: json(503, { ok: false, error: { message: "maintenance", retry_after: 60 } }),
      expected: { code: "HTTP_503", message: "maintenance", status: 503, details: { retry_after: 60 } },
    },
    {
      name: "ok false on a successful status",
      answer: json(200, { ok: false, error: { code: "VERSION_UNKNOWN", message: "unknown build" } }),
      expected: { code: "VERSION_UNKNOWN", message: "unknown build", status: 200, details: undefined },
    },
    {
      name: "a successful status with a body that is not JSON",
      answer: text(200, "<html>captive portal</html>"),
      expected: { code: "HTTP_200", message: "后台返回异常。", status: 200, details: undefined },
    },
    {
      name: "a failed status with a body that is not JSON",
      answer: text(502, "Bad Gateway"),
      expected: { code: "HTTP_502", message: "后台返回异常。", status: 502, details: undefined },
    },
    {
      name: "JSON that is no envelope",
      answer: json(200, ["ok"]),
      expected: { code: "HTTP_200", message: "后台返回异常。", status: 200, details: undefined },
    },
    {
      name: "ok true on a failed status",
      answer: json(500, { ok: true, data: {} }),
      expected: { code: "HTTP_500", message: "后台返回异常。", status: 500, details: undefined },
    },
    {
      name: "data that is no record",
      answer: json(200, { ok: true, data: null }),
      expected: { code: "HTTP_200", message: "后台返回异常。", status: 200, details: undefined },
    },
  ])("fails with an ApiError for $name", async ({ answer, expected }) => {
    handler = answer;
    const error = await failure(new UpdateServiceClient(base).checkVersion());
    expect({ code: error.code, message: error.message, status: error.status, details: error.details }).toEqual(expected);
    expect(error.name).toBe("ApiError");
  });

  it("gives back a usable error envelope's data through request as well", async () => {
    handler = json(200, { ok: true, data: [1, 2] });
    await expect(new UpdateServiceClient(base).request("/api/other", { a: "b" })).resolves.toEqual([1, 2]);
    expect(seen[0].url).toBe("/api/other?a=b");
  });

  it("reports a service that cannot be reached as NETWORK_ERROR with the reason", async () => {
    const closed = createServer();
    await new Promise<void>((resolve) => closed.listen(0, "127.0.0.1", resolve));
    const port = (closed.address() as AddressInfo).port;
    await new Promise<void>((resolve) => closed.close(() => resolve()));
    const error = await failure(new UpdateServiceClient(`http://127.0.0.1:${port}`).checkVersion());
    expect(error.code).toBe("NETWORK_ERROR");
    expect(error.status).toBe(0);
    expect(error.message).toMatch(/^无法连接后台API。请检查网络连接、后台地址是否正确；如果你在大陆网络环境，请先打开VPN后再重试。原始原因：.+/);
    expect(error.message).not.toMatch(/原始原因：网络请求失败$/);
  });

  it("reports an answer cut off mid-way as NETWORK_ERROR", async () => {
    handler = (_req, res) => {
      res.writeHead(200, { "content-type": "application/json", "content-length": "1000" });
      res.write('{"ok": tr');
      setTimeout(() => res.socket?.destroy(), 20);
    };
    const error = await failure(new UpdateServiceClient(base).checkVersion());
    expect(error.code).toBe("NETWORK_ERROR");
    expect(error.status).toBe(0);
  });

  it("names the failure generically when the request function gives no reason", async () => {
    const client = new UpdateServiceClient(base, () => Promise.reject(new Error("")));
    const error = await failure(client.checkVersion());
    expect(error.message).toBe(
      "无法连接后台API。请检查网络连接、后台地址是否正确；如果你在大陆网络环境，请先打开VPN后再重试。原始原因：网络请求失败",
    );
    const bare = await failure(new UpdateServiceClient(base, () => Promise.reject("down")).checkVersion());
    expect(bare.message.endsWith("原始原因：网络请求失败")).toBe(true);
  });
});

import { describe, expect, it } from "vitest";
import { comparableVersion, shouldOpenDownload } from "./version";

const URL = "https://example.org/download";

describe("comparableVersion", () => {
  it.each([
    ["v1.0.3", "1.0.3"],
    [" V1.0.3 ", "1.0.3"],
    ["vv1.0.3", "v1.0.3"],
    ["1.0.3", "1.0.3"],
    [undefined, ""],
    [null, ""],
  ])("%j compares as %j", (input, expected) => {
    expect(comparableVersion(input)).toBe(expected);
  });
});

describe("shouldOpenDownload", () => {
  it.each([
    { name: "must update although latest equals ours", info: { must_update: true, latest_version: "v1.0.3", download_url: URL }, open: true },
    { name: "must update without an address", info: { must_update: true, latest_version: "v2.0.0", download_url: "" }, open: false },
    { name: "same version with blanks and capital V", info: { latest_version: " V1.0.3 ", download_url: URL }, open: false },
    { name: "an older version is a difference too", info: { latest_version: "1.0.2", download_url: URL }, open: true },
    { name: "a newer version", info: { latest_version: "v1.1.0", download_url: URL }, open: true },
    { name: "no latest version counts as the empty text", info: { download_url: URL }, open: true },
    { name: "no address at all", info: { latest_version: "v9" }, open: false },
    { name: "must_update only when exactly true", info: { must_update: "true", latest_version: "v1.0.3", download_url: URL }, open: false },
  ])("$name", ({ info, open }) => {
    expect(shouldOpenDownload(info)).toBe(open);
  });
});

import { describe, expect, it } from "vitest";
import {
  CALLING_HOURS_KEY,
  CITIES_BY_REGION_KEY,
  IMPORT_LOGS_KEY,
  INCLUDE_ORIGINAL_COLUMNS_KEY,
  INCLUDE_TIME_ZONE_KEY,
  LEGACY_KEYS,
  SERVICE_URL_KEY,
  THEME_KEY,
} from "./keys";
import { normaliseImportLogs, readImportLogs, writeImportLogs } from "./importLogs";
import {
  DEFAULT_SERVICE_BASE_URL,
  purgeLegacyState,
  readCallingHours,
  readCitiesByRegion,
  readIncludeOriginalColumns,
  readIncludeTimeZone,
  readServiceBaseUrl,
  readTheme,
} from "./settings";

const store = window.localStorage;
const valid = (n: number) => ({
  id: `id${n}`,
  fileName: `f${n}.csv`,
  importedAt: "2026/07/20 20:00:00",
  total: n,
  success: 0,
  unknown: 0,
  invalid: 0,
  exportStatus: "已导出",
});

describe("normaliseImportLogs", () => {
  it.each<[string, unknown, unknown[]]>([
    ["not an array", { fileName: "a.csv" }, []],
    ["null", null, []],
    ["non-objects dropped", [null, 3, "x", ["a"], valid(1)], [valid(1)]],
    [
      "wrong types give empty texts and zero counts",
      [{ id: "7", fileName: "a.csv", importedAt: 5, total: "12", success: Number.NaN, unknown: -2.5, invalid: Infinity, exportStatus: 1 }],
      [{ id: "7", fileName: "a.csv", importedAt: "", total: 0, success: 0, unknown: -2.5, invalid: 0, exportStatus: "未导出" }],
    ],
    [
      "missing id is built from file name and time",
      [{ fileName: "a.csv", importedAt: "2026/01/01 00:00:00", total: 1 }],
      [{ id: "a.csv-2026/01/01 00:00:00", fileName: "a.csv", importedAt: "2026/01/01 00:00:00", total: 1, success: 0, unknown: 0, invalid: 0, exportStatus: "未导出" }],
    ],
    ["entries without a file name dropped", [{ id: "x", total: 3 }, { fileName: "", id: "y" }, valid(2)], [valid(2)]],
    [
      "unknown members dropped, members in order",
      [{ extra: true, ...valid(3), exportStatus: "Exported" }],
      [{ ...valid(3), exportStatus: "Exported" }],
    ],
  ])("%s", (_name, input, expected) => {
    const out = normaliseImportLogs(input);
    expect(out).toEqual(expected);
    for (const entry of out) {
      expect(Object.keys(entry)).toEqual(["id", "fileName", "importedAt", "total", "success", "unknown", "invalid", "exportStatus"]);
    }
  });

  it("keeps the first 50 of the good entries", () => {
    const input = [null, ...Array.from({ length: 60 }, (_, i) => valid(i))];
    const out = normaliseImportLogs(input);
    expect(out).toHaveLength(50);
    expect(out[0].id).toBe("id0");
    expect(out[49].id).toBe("id49");
  });
});

describe("reading and writing the import log", () => {
  it.each([
    [null, []],
    ["", []],
    ["[]", []],
    [JSON.stringify([valid(1), { nope: 1 }]), [valid(1)]],
  ])("stored %j reads as %j", (stored, expected) => {
    if (stored !== null) store.setItem(IMPORT_LOGS_KEY, stored);
    expect(readImportLogs()).toEqual(expected);
  });

  it("a value that is not JSON is removed", () => {
    store.setItem(IMPORT_LOGS_KEY, "{");
    expect(readImportLogs()).toEqual([]);
    expect(store.getItem(IMPORT_LOGS_KEY)).toBeNull();
  });

  it("writing normalises and cuts to 50", () => {
    writeImportLogs(Array.from({ length: 55 }, (_, i) => valid(i)));
    expect(JSON.parse(store.getItem(IMPORT_LOGS_KEY) ?? "")).toHaveLength(50);
  });
});

describe("start-up purge", () => {
  it("removes every key of earlier versions, keeps the others and rewrites the log", () => {
    for (const key of LEGACY_KEYS) store.setItem(key, "old");
    store.setItem(THEME_KEY, "night-dark");
    store.setItem(INCLUDE_ORIGINAL_COLUMNS_KEY, "true");
    store.setItem(CITIES_BY_REGION_KEY, "true");
    store.setItem(IMPORT_LOGS_KEY, "{");
    purgeLegacyState();
    for (const key of LEGACY_KEYS) expect(store.getItem(key)).toBeNull();
    expect(LEGACY_KEYS).toHaveLength(13);
    expect(store.getItem(THEME_KEY)).toBe("night-dark");
    expect(store.getItem(INCLUDE_ORIGINAL_COLUMNS_KEY)).toBe("true");
    expect(store.getItem(CITIES_BY_REGION_KEY)).toBe("true");
    expect(store.getItem(IMPORT_LOGS_KEY)).toBe("[]");
  });

  it("cuts a stored log of 60 entries to 50", () => {
    store.setItem(IMPORT_LOGS_KEY, JSON.stringify(Array.from({ length: 60 }, (_, i) => valid(i))));
    purgeLegacyState();
    expect(JSON.parse(store.getItem(IMPORT_LOGS_KEY) ?? "")).toHaveLength(50);
  });
});

describe("theme, service address and the export choices", () => {
  it.each([
    [null, "business-blue"],
    ["", "business-blue"],
    ["dark", "business-blue"],
    ["Night-Dark", "business-blue"],
    ["night-dark", "night-dark"],
    ["emerald-green", "emerald-green"],
  ])("stored theme %j reads as %s", (stored, expected) => {
    if (stored !== null) store.setItem(THEME_KEY, stored);
    expect(readTheme()).toBe(expected);
  });

  it.each([
    [null, DEFAULT_SERVICE_BASE_URL],
    ["", DEFAULT_SERVICE_BASE_URL],
    ["http://LocalHost:8080", DEFAULT_SERVICE_BASE_URL],
    ["http://127.0.0.1/api", DEFAULT_SERVICE_BASE_URL],
    ["https://updates.example.org/", "https://updates.example.org/"],
  ])("stored address %j reads as %s and is stored so", (stored, expected) => {
    if (stored !== null) store.setItem(SERVICE_URL_KEY, stored);
    expect(readServiceBaseUrl()).toBe(expected);
    expect(store.getItem(SERVICE_URL_KEY)).toBe(expected);
  });

  describe.each([
    [INCLUDE_ORIGINAL_COLUMNS_KEY, readIncludeOriginalColumns],
    [CITIES_BY_REGION_KEY, readCitiesByRegion],
    [INCLUDE_TIME_ZONE_KEY, readIncludeTimeZone],
  ])("%s", (key, read) => {
    it.each([
      [null, false],
      ["false", false],
      ["TRUE", false],
      ["1", false],
      ["true", true],
    ])("stored %j reads as %s", (stored, expected) => {
      if (stored !== null) store.setItem(key, stored);
      expect(read()).toBe(expected);
    });
  });

  it.each<[string, string | null, { start: string; end: string }]>([
    ["nothing stored", null, { start: "08:00", end: "21:00" }],
    ["not JSON", "08:00-21:00", { start: "08:00", end: "21:00" }],
    ["a stored window", '{"start":"09:30","end":"17:45"}', { start: "09:30", end: "17:45" }],
    ["the start after the end", '{"start":"21:00","end":"08:00"}', { start: "08:00", end: "21:00" }],
    ["an empty window", '{"start":"10:00","end":"10:00"}', { start: "08:00", end: "21:00" }],
    ["hour 24", '{"start":"08:00","end":"24:00"}', { start: "08:00", end: "21:00" }],
    ["a clock without its leading zero", '{"start":"8:00","end":"21:00"}', { start: "08:00", end: "21:00" }],
    ["numbers", '{"start":8,"end":21}', { start: "08:00", end: "21:00" }],
    ["a member missing", '{"start":"08:00"}', { start: "08:00", end: "21:00" }],
  ])("calling hours: %s", (_name, stored, expected) => {
    if (stored !== null) store.setItem(CALLING_HOURS_KEY, stored);
    expect(readCallingHours()).toEqual(expected);
  });

  it("the build carries a default address", () => {
    expect(DEFAULT_SERVICE_BASE_URL).toMatch(/^https?:\/\//);
  });
});

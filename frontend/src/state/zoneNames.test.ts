import { describe, expect, it } from "vitest";
import zoneNamesCsv from "../../../data/zone-names.csv?raw";
import type { ProcessResponse } from "../types";
import { csvCells, parseZoneNames, runHasTimeZones, zoneDisplayName, zoneFilePart } from "./zoneNames";

const NAMES = parseZoneNames(
  [
    "zone,name_zh,name_en",
    "America/New_York,美国东部时间（纽约）,Eastern (New York)",
    "America/Chicago,美国中部时间（芝加哥）,Central (Chicago)",
    'America/Phoenix,山地时间，不实行夏令时（凤凰城）,"Mountain, no daylight saving (Phoenix)"',
    "America/Puerto_Rico,大西洋时间（波多黎各）,",
  ].join("\n"),
);

describe("csvCells", () => {
  it.each([
    ["a,b,c", ["a", "b", "c"]],
    ['a,"b, c",d', ["a", "b, c", "d"]],
    ['"say ""hi""",x', ['say "hi"', "x"]],
    ["a,,", ["a", "", ""]],
  ])("%j", (line, cells) => {
    expect(csvCells(line)).toEqual(cells);
  });
});

describe("parseZoneNames", () => {
  it("finds the columns by their header, past a byte order mark, CRLF and blank lines", () => {
    const names = parseZoneNames('\uFEFFname_en,zone,name_zh\r\n\r\n"Central, US",America/Chicago,中部\r\n');
    expect([...names]).toEqual([["America/Chicago", { zh: "中部", en: "Central, US" }]]);
  });

  it("reads nothing from a file without a zone column", () => {
    expect(parseZoneNames("name_zh,name_en\n东部,Eastern").size).toBe(0);
  });

  it("the committed file has its header and a Chinese and an English name for every zone", () => {
    const lines = zoneNamesCsv.split(/\r?\n/).filter((line) => line !== "");
    expect(lines[0]).toBe("zone,name_zh,name_en");
    const names = parseZoneNames(zoneNamesCsv);
    expect(names.size).toBe(lines.length - 1);
    for (const [zone, { zh, en }] of names) {
      expect(zone).toMatch(/^[A-Za-z_]+(\/[A-Za-z0-9_+-]+)+$/);
      expect(zh).not.toBe("");
      expect(en).not.toBe("");
    }
  });
});

describe("zone names as shown and in file names", () => {
  it.each([
    ["America/New_York", "美国东部时间（纽约）", "Eastern (New York)", "美国东部时间（纽约）"],
    ["America/Phoenix", "山地时间，不实行夏令时（凤凰城）", "Mountain, no daylight saving (Phoenix)", "山地时间，不实行夏令时（凤凰城）"],
    [
      "America/Chicago|America/New_York",
      "美国中部时间（芝加哥） 或 美国东部时间（纽约）",
      "Central (Chicago) or Eastern (New York)",
      "美国中部时间（芝加哥）或美国东部时间（纽约）",
    ],
    ["Europe/Lisbon", "Europe/Lisbon", "Europe/Lisbon", "Europe/Lisbon"],
    ["America/Chicago|Europe/Lisbon", "美国中部时间（芝加哥） 或 Europe/Lisbon", "Central (Chicago) or Europe/Lisbon", "美国中部时间（芝加哥）或Europe/Lisbon"],
    // A zone with a Chinese name only shows that in English too rather than nothing.
    ["America/Puerto_Rico", "大西洋时间（波多黎各）", "America/Puerto_Rico", "大西洋时间（波多黎各）"],
    ["", "无时区（未识别、无效或非地理号码）", "No time zone (unknown, invalid or non-geographic)", "未知时区"],
  ])("%j", (zone, zh, en, part) => {
    expect(zoneDisplayName(zone, "zh-CN", NAMES)).toBe(zh);
    expect(zoneDisplayName(zone, "zh-TW", NAMES)).toBe(zh);
    expect(zoneDisplayName(zone, "en", NAMES)).toBe(en);
    expect(zoneFilePart(zone, NAMES)).toBe(part);
  });
});

describe("runHasTimeZones", () => {
  const run = (parts: Partial<ProcessResponse>) => parts as ProcessResponse;
  it.each<[string, ProcessResponse | null, boolean]>([
    ["no run", null, false],
    ["an older shell's answer", run({}), false],
    ["a table without zones", run({ time_zone_stats: [] }), false],
    ["only rows without a zone", run({ time_zone_stats: [{ zone: "", rows: 4, share: 1 }] }), false],
    ["an uncertain zone", run({ time_zone_stats: [{ zone: "America/Chicago|America/New_York", rows: 1, share: 1 }] }), true],
    ["a zone", run({ time_zone_stats: [{ zone: "America/Chicago", rows: 1, share: 0.5 }, { zone: "", rows: 1, share: 0.5 }] }), true],
  ])("%s: %s", (_name, result, expected) => {
    expect(runHasTimeZones(result)).toBe(expected);
  });
});

import { describe, expect, it } from "vitest";
import type { GroupStat } from "../types";
import { cleanNamePart, codePointOrder, exportDate, exportPlan } from "./exportPlan";

const NOW = new Date(2026, 6, 5, 23, 59); // local time: the file date is 20260705
const regions = [
  { code: "CA", rows: 5 },
  { code: "NY", rows: 3 },
  { code: "TX", rows: 0 },
  { code: "未识别", rows: 2 },
];
const group = (region: string, name: string, rows: number): GroupStat => ({ region, code: `${region}_${name}`, name, rows });
const cities = [
  group("CA", "Los Angeles", 3),
  group("CA", "Springfield", 2),
  group("NY", "Springfield", 1),
  group("NY", "albany", 2),
  group("未识别", "未知城市", 2),
];
const carriers = [group("CA", "Verizon", 5), group("NY", "AT&T Mobility", 3)];

describe("exportPlan", () => {
  it.each([
    ["full counts every region, chosen or not", "full", ["NY"], 1, 10, ["quorvel_20260705_完整结果.csv"]],
    ["full with nothing chosen still plans all rows", "full", [], 0, 10, ["quorvel_20260705_完整结果.csv"]],
    ["merged counts the chosen regions", "merged", ["NY", "CA"], 2, 8, ["quorvel_20260705_勾选地区合并.csv"]],
    ["merged with nothing chosen plans 0 rows and one file", "merged", [], 0, 0, ["quorvel_20260705_勾选地区合并.csv"]],
    [
      "separate names one file per chosen region in region order",
      "separate",
      ["未识别", "CA"],
      2,
      7,
      ["quorvel_20260705_CA.csv", "quorvel_20260705_未识别.csv"],
    ],
    ["codes not in the region rows are not counted", "separate", ["GU"], 0, 0, []],
    [
      "by_city sums equal names across states and sorts by locale",
      "by_city",
      ["CA", "NY"],
      2,
      8,
      [
        "quorvel_20260705_城市_albany.csv",
        "quorvel_20260705_城市_Los_Angeles.csv",
        "quorvel_20260705_城市_Springfield.csv",
      ],
    ],
    ["by_city leaves out cities of regions not chosen", "by_city", ["未识别"], 1, 2, ["quorvel_20260705_城市_未知城市.csv"]],
    ["by_carrier cleans names", "by_carrier", ["NY"], 1, 3, ["quorvel_20260705_运营商_AT&T_Mobility.csv"]],
  ])("%s", (_name, mode, chosen, selectedCount, totalRows, files) => {
    expect(exportPlan(regions, chosen, mode, "csv", cities, carriers, NOW)).toEqual({ selectedCount, totalRows, files });
  });

  it("counts absent city and carrier lists as empty", () => {
    expect(exportPlan(regions, ["CA"], "by_carrier", "txt", null, undefined, NOW)).toEqual({
      selectedCount: 1,
      totalRows: 0,
      files: [],
    });
  });

  it("sums per name so one file stands for a name found in several states", () => {
    const plan = exportPlan(regions, ["CA", "NY"], "by_city", "txt", cities, carriers, NOW);
    expect(plan.files.filter((file) => file.includes("Springfield"))).toHaveLength(1);
  });
});

describe("exportPlan with cities kept apart by region", () => {
  // Two Springfields, a city of one region only, a name that needs cleaning, and a
  // region whose code sorts after the state codes by code point.
  const apartCities = [
    group("IL", "Springfield", 4),
    group("MA", "Springfield", 1),
    group("CA", "Springfield", 2),
    group("OR", "Portland", 3),
    group("IL", "st. louis / east", 5),
    group("未识别", "Springfield", 7),
    group("ON", "Springfield", 9),
  ];
  const apartRegions = ["IL", "MA", "CA", "OR", "未识别", "ON"].map((code) => ({ code, rows: 1 }));
  const plan = (chosen: string[], mode = "by_city", citiesByRegion = true) =>
    exportPlan(apartRegions, chosen, mode, "txt", apartCities, [], NOW, { citiesByRegion });

  it("plans one file per city and region, cities in locale order, then region codes by code point", () => {
    expect(plan(["IL", "MA", "CA", "OR", "未识别"])).toEqual({
      selectedCount: 5,
      totalRows: 22,
      files: [
        "quorvel_20260705_城市_Portland_OR.txt",
        "quorvel_20260705_城市_Springfield_CA.txt",
        "quorvel_20260705_城市_Springfield_IL.txt",
        "quorvel_20260705_城市_Springfield_MA.txt",
        "quorvel_20260705_城市_Springfield_未识别.txt",
        "quorvel_20260705_城市_st._louis___east_IL.txt",
      ],
    });
  });

  it("leaves out the pairs of regions not chosen", () => {
    expect(plan(["MA", "OR"]).files).toEqual(["quorvel_20260705_城市_Portland_OR.txt", "quorvel_20260705_城市_Springfield_MA.txt"]);
    expect(plan(["MA", "OR"]).totalRows).toBe(4);
  });

  it("adds up repeated entries of one pair into one file", () => {
    const repeated = [group("IL", "Springfield", 4), group("IL", "Springfield", 6)];
    expect(exportPlan(apartRegions, ["IL"], "by_city", "csv", repeated, [], NOW, { citiesByRegion: true })).toEqual({
      selectedCount: 1,
      totalRows: 10,
      files: ["quorvel_20260705_城市_Springfield_IL.csv"],
    });
  });

  it.each([
    ["off, by city merges the names as before", "by_city", false, 2],
    ["on, other modes ignore it", "by_carrier", true, 0],
  ])("%s", (_name, mode, citiesByRegion, fileCount) => {
    expect(plan(["IL", "MA"], mode, citiesByRegion).files).toHaveLength(fileCount);
  });
});

describe("exportPlan by time zone", () => {
  // Names from data/zone-names.csv: New York, Chicago and Indianapolis have Chinese names there;
  // Lisbon has none and is named by its IANA name.
  const zones = [
    group("NY", "America/New_York", 6),
    group("IN", "America/Indiana/Indianapolis", 2),
    group("IN", "America/Chicago", 1),
    group("IL", "America/Chicago", 4),
    group("IN", "America/Chicago|America/Indiana/Indianapolis", 3),
    group("ON", "Europe/Lisbon", 5),
    group("未识别", "", 7),
    group("无效", "", 1),
  ];
  const zoneRegions = ["NY", "IN", "IL", "ON", "未识别", "无效"].map((code) => ({ code, rows: 1 }));
  const plan = (chosen: string[], format = "csv") =>
    exportPlan(zoneRegions, chosen, "by_time_zone", format, [], [], NOW, {}, zones);

  it("plans one file per zone of the chosen regions, named as the backend names them, by code point", () => {
    expect(plan(["NY", "IN", "IL", "ON", "未识别", "无效"])).toEqual({
      selectedCount: 6,
      totalRows: 29,
      files: [
        "quorvel_20260705_时区_Europe_Lisbon.csv",
        "quorvel_20260705_时区_未知时区.csv",
        // 东 (U+4E1C) before 中 (U+4E2D).
        "quorvel_20260705_时区_美国东部时间（印第安纳波利斯）.csv",
        "quorvel_20260705_时区_美国东部时间（纽约）.csv",
        "quorvel_20260705_时区_美国中部时间（芝加哥）.csv",
        "quorvel_20260705_时区_美国中部时间（芝加哥）或美国东部时间（印第安纳波利斯）.csv",
      ],
    });
  });

  it("sums a zone over the chosen regions only", () => {
    expect(plan(["IL", "IN"], "txt")).toEqual({
      selectedCount: 2,
      totalRows: 10,
      files: [
        "quorvel_20260705_时区_美国东部时间（印第安纳波利斯）.txt",
        "quorvel_20260705_时区_美国中部时间（芝加哥）.txt",
        "quorvel_20260705_时区_美国中部时间（芝加哥）或美国东部时间（印第安纳波利斯）.txt",
      ],
    });
  });

  it("plans nothing from an answer without zones", () => {
    expect(exportPlan(zoneRegions, ["NY"], "by_time_zone", "csv", cities, carriers, NOW)).toEqual({
      selectedCount: 1,
      totalRows: 0,
      files: [],
    });
  });
});

describe("codePointOrder", () => {
  it.each([
    ["IL", "MA", -1],
    ["MA", "IL", 1],
    ["ON", "未识别", -1],
    ["无效", "未识别", -1],
    ["NY", "NY", 0],
    ["N", "NY", -1],
    // Above the basic plane a code point outranks every character below it, as its UTF-8 bytes do.
    ["\u{1F600}", "\uFFFD", 1],
  ])("%j against %j", (a, b, sign) => {
    expect(Math.sign(codePointOrder(a, b))).toBe(sign);
  });
});

describe("cleanNamePart", () => {
  it.each([
    ["", "未命名"],
    [undefined, "未命名"],
    ["   ", "未命名"],
    ["  San Jose  ", "San_Jose"],
    ['a\\/:*?"<>|b', "a_b"],
    ["a / b", "a___b"],
    ["x\t\r\ny", "x_y"],
    ["New   York  City", "New_York_City"],
    ["甲".repeat(100), "甲".repeat(80)],
  ])("%j becomes %j", (name, expected) => {
    expect(cleanNamePart(name)).toBe(expected);
  });
});

describe("exportDate", () => {
  it.each([
    [new Date(2026, 0, 1, 0, 0), "20260101"],
    [new Date(2026, 11, 31, 23, 59), "20261231"],
  ])("%s is %s", (date, expected) => {
    expect(exportDate(date)).toBe(expected);
  });
});

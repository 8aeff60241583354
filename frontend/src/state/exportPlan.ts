// The export page's preview of an export: chosen regions, row total and file names.
import type { GroupStat, ProcessResponse } from "../types";
import { zoneFilePart } from "./zoneNames";

export interface RegionRow {
  code: string;
  rows: number;
}

/** Choices that change a mode's files. */
export interface PlanOptions {
  /** By city: one file per city of each region instead of one per city name. */
  citiesByRegion?: boolean;
}

/** The stored choice counts only for the by-city mode. */
export function keepsCitiesApart(mode: string, ticked: boolean): boolean {
  return mode === "by_city" && ticked;
}

export interface ExportPlan {
  selectedCount: number;
  totalRows: number;
  files: string[];
}

/** Today's local date as the backend writes it into file names: YYYYMMDD. */
export function exportDate(now: Date = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${now.getFullYear()}${pad(now.getMonth() + 1)}${pad(now.getDate())}`;
}

/** Makes a city or carrier name safe inside a file name. */
export function cleanNamePart(name: string | null | undefined): string {
  // Trimmed before the emptiness test, as the backend does, so a blank name
  // previews as the "未命名" file the backend writes.
  const trimmed = (name ?? "").trim();
  if (!trimmed) return "未命名";
  return trimmed
    .replace(/[\\/:*?"<>|\r\n\t]+/g, "_")
    .replace(/\s+/g, "_")
    .slice(0, 80);
}

// The web view's locale-aware order; one collator is much faster than localeCompare per pair.
const localeOrder = new Intl.Collator();

// Distinct names of a run's group statistics in locale order, sorted once per run:
// sorting tens of thousands of names on every tick of a region is a visible lag.
const sortedNamesCache = new WeakMap<readonly GroupStat[], readonly string[]>();

function sortedNames(stats: readonly GroupStat[]): readonly string[] {
  let names = sortedNamesCache.get(stats);
  if (!names) {
    names = [...new Set(stats.map((stat) => stat.name))].sort(localeOrder.compare);
    sortedNamesCache.set(stats, names);
  }
  return names;
}

/** Orders texts by their code points, as the backend orders UTF-8 bytes. */
export function codePointOrder(a: string, b: string): number {
  const left = [...a];
  const right = [...b];
  for (let i = 0; i < Math.min(left.length, right.length); i++) {
    const diff = left[i].codePointAt(0)! - right[i].codePointAt(0)!;
    if (diff !== 0) return diff;
  }
  return left.length - right.length;
}

interface CityOfRegion {
  name: string;
  region: string;
}

// Every (city, region) pair of a run, in file order: the city as the by-name plan orders
// it, then the region code. Sorted once per run, as above.
const sortedPairsCache = new WeakMap<readonly GroupStat[], readonly CityOfRegion[]>();

function sortedPairs(stats: readonly GroupStat[]): readonly CityOfRegion[] {
  let pairs = sortedPairsCache.get(stats);
  if (!pairs) {
    const seen = new Map<string, CityOfRegion>();
    for (const { name, region } of stats) seen.set(`${region}\u0000${name}`, { name, region });
    pairs = [...seen.values()].sort(
      (a, b) => localeOrder.compare(a.name, b.name) || codePointOrder(a.region, b.region),
    );
    sortedPairsCache.set(stats, pairs);
  }
  return pairs;
}

function byCityOfRegion(
  stats: readonly GroupStat[],
  chosen: ReadonlySet<string>,
  date: string,
  format: string,
): { totalRows: number; files: string[] } {
  const sums = new Map<string, number>();
  for (const stat of stats) {
    if (!chosen.has(stat.region)) continue;
    const key = `${stat.region}\u0000${stat.name}`;
    sums.set(key, (sums.get(key) ?? 0) + stat.rows);
  }
  let totalRows = 0;
  const files: string[] = [];
  for (const { name, region } of sortedPairs(stats)) {
    const rows = sums.get(`${region}\u0000${name}`);
    if (rows === undefined) continue;
    totalRows += rows;
    files.push(`quorvel_${date}_城市_${cleanNamePart(`${name}_${region}`)}.${format}`);
  }
  return { totalRows, files };
}

function sumByName(stats: readonly GroupStat[] | null | undefined, chosen: ReadonlySet<string>): Map<string, number> {
  const sums = new Map<string, number>();
  for (const stat of stats ?? []) {
    if (!chosen.has(stat.region)) continue;
    sums.set(stat.name, (sums.get(stat.name) ?? 0) + stat.rows);
  }
  return sums;
}

// Zones that share a name share a file, as the backend names them; the files in the order
// of their parts by code points.
function byTimeZone(
  stats: readonly GroupStat[],
  chosen: ReadonlySet<string>,
  date: string,
  format: string,
): { totalRows: number; files: string[] } {
  const sums = new Map<string, number>();
  for (const [zone, rows] of sumByName(stats, chosen)) {
    const part = zoneFilePart(zone);
    sums.set(part, (sums.get(part) ?? 0) + rows);
  }
  const parts = [...sums.keys()].sort(codePointOrder);
  return {
    totalRows: parts.reduce((total, part) => total + (sums.get(part) ?? 0), 0),
    files: parts.map((part) => `quorvel_${date}_时区_${cleanNamePart(part)}.${format}`),
  };
}

/**
 * The preview of an export: how many regions are chosen, how many rows the
 * files will hold and their names. The backend names the files it writes.
 */
export function exportPlan(
  regionRows: readonly RegionRow[],
  selectedRegions: readonly string[],
  mode: string,
  format: string,
  cityStats?: readonly GroupStat[] | null,
  carrierStats?: readonly GroupStat[] | null,
  now: Date = new Date(),
  options: PlanOptions = {},
  timeZoneStats?: readonly GroupStat[] | null,
): ExportPlan {
  const chosen = new Set(selectedRegions);
  const chosenRows = regionRows.filter((row) => chosen.has(row.code));
  const selectedCount = chosenRows.length;
  const sum = (rows: readonly RegionRow[]) => rows.reduce((total, row) => total + row.rows, 0);
  const date = exportDate(now);

  if (mode === "full") {
    return { selectedCount, totalRows: sum(regionRows), files: [`quorvel_${date}_完整结果.${format}`] };
  }
  if (mode === "merged") {
    return { selectedCount, totalRows: sum(chosenRows), files: [`quorvel_${date}_勾选地区合并.${format}`] };
  }
  if (mode === "by_city" && options.citiesByRegion) {
    return { selectedCount, ...byCityOfRegion(cityStats ?? [], chosen, date, format) };
  }
  if (mode === "by_time_zone") {
    return { selectedCount, ...byTimeZone(timeZoneStats ?? [], chosen, date, format) };
  }
  if (mode === "by_city" || mode === "by_carrier") {
    const stats = (mode === "by_city" ? cityStats : carrierStats) ?? [];
    const sums = sumByName(stats, chosen);
    const names = sortedNames(stats).filter((name) => sums.has(name));
    const kind = mode === "by_city" ? "城市" : "运营商";
    return {
      selectedCount,
      totalRows: names.reduce((total, name) => total + (sums.get(name) ?? 0), 0),
      files: names.map((name) => `quorvel_${date}_${kind}_${cleanNamePart(name)}.${format}`),
    };
  }
  return {
    selectedCount,
    totalRows: sum(chosenRows),
    files: chosenRows.map((row) => `quorvel_${date}_${row.code}.${format}`),
  };
}

/** The plan for the current result, as the export page and the export check use it. */
export function exportPlanFor(
  result: ProcessResponse | null | undefined,
  selectedRegions: readonly string[],
  mode: string,
  format: string,
  options: PlanOptions = {},
  now: Date = new Date(),
): ExportPlan {
  return exportPlan(
    result?.region_stats ?? [],
    selectedRegions,
    mode,
    format,
    result?.city_stats,
    result?.carrier_stats,
    now,
    options,
    result?.time_zone_region_stats,
  );
}

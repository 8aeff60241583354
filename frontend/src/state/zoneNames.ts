// The names of the time zones as people know them, from the same file the backend reads to name
// the by-zone export's files: one source, so a name on screen and in a file name never differ.
import zoneNamesCsv from "../../../data/zone-names.csv?raw";
import type { Language, ProcessResponse } from "../types";

export interface ZoneName {
  zh: string;
  en: string;
}

/** The cells of one CSV line: quoted cells may hold commas, a doubled quote is one quote. */
export function csvCells(line: string): string[] {
  const cells: string[] = [];
  let cell = "";
  let quoted = false;
  for (let i = 0; i < line.length; i++) {
    const c = line[i];
    if (quoted) {
      if (c !== '"') cell += c;
      else if (line[i + 1] === '"') {
        cell += '"';
        i++;
      } else quoted = false;
    } else if (c === '"') quoted = true;
    else if (c === ",") {
      cells.push(cell);
      cell = "";
    } else cell += c;
  }
  cells.push(cell);
  return cells;
}

/** The table of a zone-names file; columns are found by their header names, blank lines skipped. */
export function parseZoneNames(text: string): ReadonlyMap<string, ZoneName> {
  const lines = text.replace(/^\uFEFF/, "").split(/\r?\n/).filter((line) => line.trim() !== "");
  const names = new Map<string, ZoneName>();
  if (lines.length === 0) return names;
  const header = csvCells(lines[0]).map((cell) => cell.trim());
  const [zoneAt, zhAt, enAt] = ["zone", "name_zh", "name_en"].map((name) => header.indexOf(name));
  if (zoneAt < 0) return names;
  for (const line of lines.slice(1)) {
    const cells = csvCells(line);
    const zone = (cells[zoneAt] ?? "").trim();
    if (!zone) continue;
    names.set(zone, { zh: (cells[zhAt] ?? "").trim(), en: (cells[enAt] ?? "").trim() });
  }
  return names;
}

const ZONE_NAMES = parseZoneNames(zoneNamesCsv);

/** An uncertain zone lists its candidates joined by "|". */
export const zoneCandidates = (zone: string): string[] => zone.split("|");

export const isUncertainZone = (zone: string): boolean => zone.includes("|");

/** Shown for the rows without a zone. */
const NO_ZONE_NAME: ZoneName = {
  zh: "无时区（未识别、无效或非地理号码）",
  en: "No time zone (unknown, invalid or non-geographic)",
};

function oneZoneName(zone: string, language: Language, names: ReadonlyMap<string, ZoneName>): string {
  const name = names.get(zone);
  const text = language === "en" ? name?.en : name?.zh;
  return text || zone;
}

/** A zone as the user reads it: its name, an uncertain zone's candidates' names, or the no-zone text. */
export function zoneDisplayName(
  zone: string,
  language: Language,
  names: ReadonlyMap<string, ZoneName> = ZONE_NAMES,
): string {
  if (zone === "") return language === "en" ? NO_ZONE_NAME.en : NO_ZONE_NAME.zh;
  return zoneCandidates(zone)
    .map((candidate) => oneZoneName(candidate, language, names))
    .join(language === "en" ? " or " : " 或 ");
}

/** The part of a by-zone export's file name, before cleaning, as the backend makes it. */
export function zoneFilePart(zone: string, names: ReadonlyMap<string, ZoneName> = ZONE_NAMES): string {
  if (zone === "") return "未知时区";
  return zoneCandidates(zone)
    .map((candidate) => names.get(candidate)?.zh || candidate)
    .join("或");
}

/**
 * Whether the run's table knows time zones: an older shell or a table without zones sends no
 * stats, and a run whose rows all lack a zone has nothing to show by zone either.
 */
export function runHasTimeZones(result: ProcessResponse | null | undefined): boolean {
  return (result?.time_zone_stats ?? []).some((stat) => stat.zone !== "");
}

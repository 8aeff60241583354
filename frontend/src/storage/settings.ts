// The stored theme, update service address and export choices, and the purge of what earlier versions kept.
import type { CallingHours, ThemeId } from "../types";
import {
  CALLING_HOURS_KEY,
  CITIES_BY_REGION_KEY,
  INCLUDE_ORIGINAL_COLUMNS_KEY,
  INCLUDE_TIME_ZONE_KEY,
  LEGACY_KEYS,
  SERVICE_URL_KEY,
  THEME_KEY,
} from "./keys";
import { readImportLogs, writeImportLogs } from "./importLogs";
import { readItem, removeItem, writeItem } from "./store";

export const THEME_IDS: readonly ThemeId[] = ["business-blue", "night-dark", "emerald-green"];
export const DEFAULT_THEME: ThemeId = "business-blue";

/** The update service address the build carries (see vite.config.ts). */
export const DEFAULT_SERVICE_BASE_URL: string = import.meta.env.VITE_UPDATE_SERVICE_URL;

export function isThemeId(value: unknown): value is ThemeId {
  return typeof value === "string" && (THEME_IDS as readonly string[]).includes(value);
}

export function readTheme(): ThemeId {
  const stored = readItem(THEME_KEY);
  return isThemeId(stored) ? stored : DEFAULT_THEME;
}

export function writeTheme(theme: ThemeId): void {
  writeItem(THEME_KEY, theme);
}

/** An address of this machine is a leftover of development, never a service to ask. */
function namesLocalMachine(address: string): boolean {
  const lower = address.toLowerCase();
  return lower.includes("localhost") || lower.includes("127.0.0.1");
}

/** The stored address, or the built-in one (stored at once) when it is unusable. */
export function readServiceBaseUrl(): string {
  const stored = readItem(SERVICE_URL_KEY);
  if (!stored || namesLocalMachine(stored)) {
    writeItem(SERVICE_URL_KEY, DEFAULT_SERVICE_BASE_URL);
    return DEFAULT_SERVICE_BASE_URL;
  }
  return stored;
}

export function writeServiceBaseUrl(address: string): void {
  writeItem(SERVICE_URL_KEY, address);
}

/** Whether exports carry the input's own columns; off unless stored as on. */
export function readIncludeOriginalColumns(): boolean {
  return readItem(INCLUDE_ORIGINAL_COLUMNS_KEY) === "true";
}

export function writeIncludeOriginalColumns(on: boolean): void {
  writeItem(INCLUDE_ORIGINAL_COLUMNS_KEY, on ? "true" : "false");
}

/** Whether a by-city export keeps same-named cities of different regions apart; off unless stored as on. */
export function readCitiesByRegion(): boolean {
  return readItem(CITIES_BY_REGION_KEY) === "true";
}

export function writeCitiesByRegion(on: boolean): void {
  writeItem(CITIES_BY_REGION_KEY, on ? "true" : "false");
}

/** Whether CSV exports carry the time zone column; off unless stored as on. */
export function readIncludeTimeZone(): boolean {
  return readItem(INCLUDE_TIME_ZONE_KEY) === "true";
}

export function writeIncludeTimeZone(on: boolean): void {
  writeItem(INCLUDE_TIME_ZONE_KEY, on ? "true" : "false");
}

export const DEFAULT_CALLING_HOURS: CallingHours = { start: "08:00", end: "21:00" };

const CLOCK = /^([01]\d|2[0-3]):[0-5]\d$/;

/** True for "HH:MM" from 00:00 to 23:59. */
export function isClockTime(value: unknown): value is string {
  return typeof value === "string" && CLOCK.test(value);
}

/**
 * A window the backend can judge: two clock times, the start before the end. "HH:MM" texts
 * order as the times they name.
 */
export function isCallingHours(value: unknown): value is CallingHours {
  if (typeof value !== "object" || value === null) return false;
  const { start, end } = value as Record<string, unknown>;
  return isClockTime(start) && isClockTime(end) && start < end;
}

/** The stored window, or the default where none is stored or it is unusable. */
export function readCallingHours(): CallingHours {
  const stored = readItem(CALLING_HOURS_KEY);
  if (stored) {
    try {
      const parsed: unknown = JSON.parse(stored);
      if (isCallingHours(parsed)) return { start: parsed.start, end: parsed.end };
    } catch {
      // Unreadable: the default below.
    }
  }
  return { ...DEFAULT_CALLING_HOURS };
}

export function writeCallingHours(hours: CallingHours): void {
  writeItem(CALLING_HOURS_KEY, JSON.stringify({ start: hours.start, end: hours.end }));
}

/** Removes what earlier versions kept, and rewrites the import log in clean form. */
export function purgeLegacyState(): void {
  for (const key of LEGACY_KEYS) removeItem(key);
  writeImportLogs(readImportLogs());
}

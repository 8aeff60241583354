// The stored theme, update service address and export choices, and the purge of what earlier versions kept.
import type { ThemeId } from "../types";
import { CITIES_BY_REGION_KEY, INCLUDE_ORIGINAL_COLUMNS_KEY, LEGACY_KEYS, SERVICE_URL_KEY, THEME_KEY } from "./keys";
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

/** Removes what earlier versions kept, and rewrites the import log in clean form. */
export function purgeLegacyState(): void {
  for (const key of LEGACY_KEYS) removeItem(key);
  writeImportLogs(readImportLogs());
}

// The import log in local storage, read back into clean entries whatever was stored.
import type { ImportLogEntry } from "../types";
import { IMPORT_LOGS_KEY } from "./keys";
import { readItem, removeItem, writeItem } from "./store";

/** Reading and writing keep at most this many entries. */
export const STORED_LOG_LIMIT = 50;

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function count(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

/** Makes whatever was stored into a clean log, newest first, at most 50 entries. */
export function normaliseImportLogs(value: unknown): ImportLogEntry[] {
  if (!Array.isArray(value)) return [];
  const entries: ImportLogEntry[] = [];
  for (const item of value) {
    if (entries.length >= STORED_LOG_LIMIT) break;
    if (typeof item !== "object" || item === null || Array.isArray(item)) continue;
    const raw = item as Record<string, unknown>;
    const fileName = text(raw.fileName);
    if (!fileName) continue;
    const importedAt = text(raw.importedAt);
    const id = typeof raw.id === "string" && raw.id ? raw.id : `${fileName}-${importedAt}`;
    entries.push({
      id,
      fileName,
      importedAt,
      total: count(raw.total),
      success: count(raw.success),
      unknown: count(raw.unknown),
      invalid: count(raw.invalid),
      exportStatus: text(raw.exportStatus) || "未导出",
    });
  }
  return entries;
}

/** A stored log that is not JSON is discarded whole. */
export function readImportLogs(): ImportLogEntry[] {
  const stored = readItem(IMPORT_LOGS_KEY);
  if (!stored) return [];
  try {
    return normaliseImportLogs(JSON.parse(stored));
  } catch {
    removeItem(IMPORT_LOGS_KEY);
    return [];
  }
}

export function writeImportLogs(logs: readonly ImportLogEntry[]): void {
  writeItem(IMPORT_LOGS_KEY, JSON.stringify(normaliseImportLogs(logs)));
}

// The import log's entries as runs and exports make and mark them.
import { clockText } from "../i18n/format";
import type { BatchSummary, ImportLogEntry, Language } from "../types";

/** A run keeps this many of the newest entries. */
export const RUN_LOG_LIMIT = 20;

/** The part after the last slash or backslash; the whole path when that is empty. */
export function fileNameOf(path: string): string {
  const name = path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
  return name || path;
}

/** The entry of one successful run, in the language the run started in. */
export function createLogEntry(
  inputPath: string,
  summary: BatchSummary,
  startedAt: Date,
  language: Language,
  now: Date = new Date(),
): ImportLogEntry {
  return {
    id: String(now.getTime()),
    fileName: fileNameOf(inputPath),
    importedAt: clockText(startedAt, language),
    total: summary.total_rows,
    success: summary.success,
    unknown: summary.unknown,
    invalid: summary.invalid,
    exportStatus: language === "en" ? "Not exported" : "未导出",
  };
}

export function addLogEntry(logs: readonly ImportLogEntry[], entry: ImportLogEntry): ImportLogEntry[] {
  return [entry, ...logs].slice(0, RUN_LOG_LIMIT);
}

/** Marks the newest entry exported; an empty log stays empty. */
export function markNewestExported(logs: ImportLogEntry[], language: Language): ImportLogEntry[] {
  if (logs.length === 0) return logs;
  const [newest, ...rest] = logs;
  return [{ ...newest, exportStatus: language === "en" ? "Exported" : "已导出" }, ...rest];
}

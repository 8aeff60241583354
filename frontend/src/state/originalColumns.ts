// Whether an export may carry the input's own columns, or the time zone, after the seven fixed
// ones: the export page and the root's request both decide it here, so the box the user sees
// and the request sent never disagree.

/** A text as its Simplified Chinese and English forms. */
export type TextPair = readonly [zh: string, en: string];

export interface OriginalColumnsOption {
  /** The box can be ticked. */
  enabled: boolean;
  /** Why it cannot, or null when it can. */
  reason: TextPair | null;
  /** The export carries the columns: ticked and enabled. */
  on: boolean;
}

export const NOT_KEPT_REASON: TextPair = ["处理时未保留原始列", "The run did not keep the original columns"];
export const CSV_ONLY_REASON: TextPair = ["仅 CSV 文件附带原始列", "Only CSV files carry the original columns"];
export const CARRIES_COLUMNS: TextPair = ["文件附带输入文件的原始列", "The files carry the input file's own columns"];

/**
 * `kept` is what the run was asked to keep; a TXT file holds numbers alone, so only a
 * CSV export can carry anything more.
 */
export function originalColumnsOption(kept: boolean, format: string, ticked: boolean): OriginalColumnsOption {
  const reason = !kept ? NOT_KEPT_REASON : format !== "csv" ? CSV_ONLY_REASON : null;
  return { enabled: reason === null, reason, on: reason === null && ticked };
}

export const TIME_ZONE_CSV_ONLY_REASON: TextPair = ["仅 CSV 文件附带时区", "Only CSV files carry the time zone"];
export const CARRIES_TIME_ZONE: TextPair = ["文件附带时区列", "The files carry a time zone column"];

/** The time zone column: the run must have zones at all, and only CSV has room for it. */
export function timeZoneColumnOption(hasZones: boolean, format: string, ticked: boolean): OriginalColumnsOption {
  if (!hasZones) return { enabled: false, reason: null, on: false };
  const reason = format !== "csv" ? TIME_ZONE_CSV_ONLY_REASON : null;
  return { enabled: reason === null, reason, on: reason === null && ticked };
}

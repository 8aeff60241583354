// Records that cross the bridge to the backend, by their JSON keys, and the
// small records the UI shares between its root and its pages.

/** Argument of ProcessNumbers. */
export interface ProcessRequest {
  input_path: string;
  /** "auto", "first", or a column name such as "phone". */
  number_column: string;
  deduplicate: boolean;
  keep_original_columns: boolean;
}

export interface BatchSummary {
  total_rows: number;
  success: number;
  unknown: number;
  invalid: number;
  duplicates_removed: number;
  processed_rows: number;
}

export interface RegionStat {
  /** A state code, or the status regions "未识别" and "无效". */
  code: string;
  name: string;
  rows: number;
  success: number;
  unknown: number;
  invalid: number;
  ratio: number;
}

/** One city or carrier of one region. */
export interface GroupStat {
  region: string;
  /** region, "_", name */
  code: string;
  name: string;
  rows: number;
}

export interface ProcessedRow {
  raw: string;
  standard: string;
  region: string;
  city: string;
  carrier: string;
  /** "识别成功", "未识别" or "无效号码". */
  status: string;
  npa_nxx: string;
  /** Absent when the run did not keep the original columns. */
  original_columns?: Record<string, string>;
}

/**
 * Rows of the run in one time zone. zone is an IANA name, candidates joined by "|" where the
 * block's zone is uncertain, or "" for rows without a zone (unknown and invalid numbers,
 * non-geographic codes).
 */
export interface TimeZoneStat {
  zone: string;
  rows: number;
  share: number;
}

/** Answer of ProcessNumbers. */
export interface ProcessResponse {
  summary: BatchSummary;
  region_stats: RegionStat[];
  city_stats: GroupStat[];
  carrier_stats: GroupStat[];
  /** The first 50 kept rows; never null. */
  preview: ProcessedRow[];
  database_date: string;
  input_path: string;
  /** Single zones by rows (most first), then uncertain ones, then "". Absent without zones in the table. */
  time_zone_stats?: TimeZoneStat[];
  /** Rows by region and zone, keyed as carrier_stats (name is the zone), for a by-zone export of some regions. */
  time_zone_region_stats?: GroupStat[];
}

export type ExportMode = "full" | "merged" | "separate" | "by_city" | "by_carrier" | "by_time_zone";

/** The local hours in which numbers may be called, "HH:MM" each. */
export interface CallingHours {
  start: string;
  end: string;
}

/** A zone of the last run at the moment asked. */
export interface ZoneNow {
  zone: string;
  /** "HH:MM"; an uncertain zone's candidates' times joined by "|"; "" for zone "". */
  local_time: string;
  callable: boolean;
}

/** Answer of GetLocalTimes. */
export interface LocalTimes {
  at: string;
  tzdata: string;
  /** Rows now inside the calling hours; an uncertain row counts only when every candidate is. */
  callable_rows: number;
  zones: ZoneNow[];
}

/** Answer of GetDatabaseInfo: the reference data in use. */
export interface DatabaseInfo {
  database_date: string;
  entries: number;
  /** True when the table in use is the user's own updated one; an older shell leaves it out. */
  user_table?: boolean;
  /** The release of the time zone data, e.g. "2026f"; an older shell leaves it out. */
  tzdata?: string;
}

/** The administrators' reports a new table is built from, as SelectReferenceReport names them. */
export type ReferenceReportKind = "nanpa" | "cnac" | "npa";

/** Argument of UpdateReferenceData: full paths, as SelectReferenceReport answers them. */
export interface ReferenceUpdateRequest {
  nanpa_zip: string;
  cnac_csv: string;
  /** NANPA's area-code report, for the time zones; left out when not chosen. */
  npa_report?: string;
}

/** Answer of UpdateReferenceData. */
export interface ReferenceUpdateResponse {
  /** Of the new table, YYYY-MM-DD. */
  database_date: string;
  /** NPA-NXX entries of the new table. */
  entries: number;
  /** Of the table it replaced. */
  previous_date: string;
  user_table: true;
}

/** Argument of ExportNumbers. */
export interface ExportRequest {
  output_dir: string;
  mode: string;
  format: string;
  regions: string[];
  /** CSV records carry the input row's cells after the seven fixed columns; absent means off. */
  with_original_columns?: boolean;
  /** By city: one file per city of each region; absent means one per city name. */
  cities_by_region?: boolean;
  /** CSV records carry the row's time zone after the seven fixed columns; absent means off. */
  with_time_zone?: boolean;
  /** Ask for each file's rows in the answer. */
  file_rows?: boolean;
}

/** Answer of ExportNumbers. */
export interface ExportResponse {
  files: string[];
  rows: number;
  /** Each file's rows, in the order of `files`; only when the request asked for them. */
  file_rows?: number[];
}

/** Answer of ExistingExportFiles: how many of an export's files exist already, and the first names. */
export interface ExistingFiles {
  count: number;
  /** File names without their folder, at most the first ten. */
  names: string[];
}

// ---- UI records ----

export type Language = "zh-CN" | "zh-TW" | "en";

export type PageId = "new" | "results" | "export" | "logs" | "settings";

export type ThemeId = "business-blue" | "night-dark" | "emerald-green";

export type StageStatus = "等待" | "处理中" | "完成" | "失败";

export interface StageItem {
  id: string;
  /** Simplified Chinese; pages translate it for "en". */
  label: string;
  status: StageStatus;
}

export interface ImportLogEntry {
  id: string;
  fileName: string;
  importedAt: string;
  total: number;
  success: number;
  unknown: number;
  invalid: number;
  /** "未导出"/"已导出", or "Not exported"/"Exported" for entries made in English. */
  exportStatus: string;
}

/** What the update service reports; members the UI does not read are kept. */
export interface VersionInfo {
  latest_version?: string;
  minimum_version?: string;
  must_update?: boolean;
  download_url?: string;
  database_date?: string;
  [member: string]: unknown;
}

export type ToastKind = "success" | "error";

export interface ToastState {
  kind: ToastKind;
  message: string;
}

/** Number-column choice of the new-process page. */
export type NumberColumn = "auto" | "first" | "phone";

export type ExportFormat = "txt" | "csv" | "xlsx";

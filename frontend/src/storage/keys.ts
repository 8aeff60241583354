// The local storage keys of this version and those of earlier ones.
export const LANGUAGE_KEY = "quorvel-language";
export const THEME_KEY = "quorvel-theme";
export const SERVICE_URL_KEY = "quorvel-backend-url";
export const IMPORT_LOGS_KEY = "quorvel-import-logs";
export const INCLUDE_ORIGINAL_COLUMNS_KEY = "quorvel-include-original-columns";
export const CITIES_BY_REGION_KEY = "quorvel-cities-by-region";
export const INCLUDE_TIME_ZONE_KEY = "quorvel-include-time-zone";
export const CALLING_HOURS_KEY = "quorvel-calling-hours";

/** Keys under which earlier versions kept run data; removed at every start. */
export const LEGACY_KEYS: readonly string[] = [
  "quorvel-process-result",
  "quorvel-process-preview",
  "quorvel-region-stats",
  "quorvel-selected-regions",
  "quorvel-exported-files",
  "quorvel-export-message",
  "quorvel-export-error",
  "quorvel-output-dir",
  "quorvel-input-path",
  "quorvel-current-data",
  "quorvel-process-result-v1",
  "quorvel-process-cache",
  "quorvel-export-state",
];

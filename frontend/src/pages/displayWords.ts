import type { Language } from "../types";

// English forms of words the backend and the flows store in Chinese. A word
// missing from a table is shown as stored.

const STAGE_LABELS_EN: Readonly<Record<string, string>> = {
  import: "Import file",
  clean: "Clean numbers",
  match: "Match region",
  stats: "Build stats",
  complete: "Done",
  select_dir: "Select folder",
  export: "Exporting",
  export_done: "Files ready",
};

const STAGE_STATUS_EN: Readonly<Record<string, string>> = {
  等待: "Waiting",
  处理中: "Processing",
  完成: "Done",
  失败: "Failed",
};

const ROW_STATUS_EN: Readonly<Record<string, string>> = {
  识别成功: "Matched",
  未识别: "Unknown",
  无效号码: "Invalid",
};

const EXPORT_STATUS_EN: Readonly<Record<string, string>> = {
  未导出: "Not exported",
  已导出: "Exported",
};

function english(table: Readonly<Record<string, string>>, key: string, stored: string, language: Language): string {
  if (language !== "en") return stored;
  return Object.hasOwn(table, key) ? table[key] : stored;
}

export const stageLabelText = (id: string, label: string, language: Language) =>
  english(STAGE_LABELS_EN, id, label, language);

export const stageStatusText = (status: string, language: Language) =>
  english(STAGE_STATUS_EN, status, status, language);

export const rowStatusText = (status: string, language: Language) =>
  english(ROW_STATUS_EN, status, status, language);

export const exportStatusText = (status: string, language: Language) =>
  english(EXPORT_STATUS_EN, status, status, language);

// The stage lists of the run and the export, and the marks a flow puts on them.
import type { StageItem, StageStatus } from "../types";

export const PROCESS_STAGES: readonly Omit<StageItem, "status">[] = [
  { id: "import", label: "导入文件" },
  { id: "clean", label: "清洗号码" },
  { id: "match", label: "匹配地区" },
  { id: "stats", label: "生成统计" },
  { id: "complete", label: "完成" },
];

export const EXPORT_STAGES: readonly Omit<StageItem, "status">[] = [
  { id: "select_dir", label: "选择目录" },
  { id: "export", label: "导出中" },
  { id: "export_done", label: "已生成文件" },
];

export function freshStages(template: readonly Omit<StageItem, "status">[]): StageItem[] {
  return template.map((stage) => ({ ...stage, status: "等待" }));
}

export const freshProcessStages = (): StageItem[] => freshStages(PROCESS_STAGES);
export const freshExportStages = (): StageItem[] => freshStages(EXPORT_STAGES);

function withStatus(stages: StageItem[], id: string, status: StageStatus): StageItem[] {
  if (!stages.some((stage) => stage.id === id)) return stages;
  return stages.map((stage) => (stage.id === id ? { ...stage, status } : stage));
}

export const markRunning = (stages: StageItem[], id: string): StageItem[] => withStatus(stages, id, "处理中");
export const markDone = (stages: StageItem[], id: string): StageItem[] => withStatus(stages, id, "完成");
export const markFailed = (stages: StageItem[], id: string): StageItem[] => withStatus(stages, id, "失败");
/** A stage that runs and at once is done, as a file or folder choice shows it. */
export const markPassed = (stages: StageItem[], id: string): StageItem[] => markDone(markRunning(stages, id), id);

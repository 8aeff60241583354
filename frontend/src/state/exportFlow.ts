// The export's state (the output folder, its stages, texts and written files) and the
// changes the export flow makes to it.
import type { StageItem } from "../types";
import { freshExportStages, markDone, markFailed, markPassed, markRunning } from "./stages";

export interface ExportState {
  outputDir: string;
  exporting: boolean;
  exportStages: StageItem[];
  exportMessage: string;
  exportError: string;
  exportedFiles: string[];
}

export type ExportAction =
  | { type: "folderChosen"; dir: string }
  | { type: "errorShown"; error: string }
  | { type: "exportStarted" }
  | { type: "stagesBegun" }
  | { type: "stagesFinished" }
  | { type: "answered"; files: string[]; message: string }
  | { type: "stageFailed"; id: string; error: string }
  | { type: "exportEnded" }
  | { type: "cleared" };

export function freshExportState(): ExportState {
  return {
    outputDir: "",
    exporting: false,
    exportStages: freshExportStages(),
    exportMessage: "",
    exportError: "",
    exportedFiles: [],
  };
}

export function exportReducer(state: ExportState, action: ExportAction): ExportState {
  switch (action.type) {
    case "folderChosen":
      return { ...state, outputDir: action.dir, exportStages: markPassed(freshExportStages(), "select_dir") };
    case "errorShown":
      return { ...state, exportError: action.error };
    case "exportStarted":
      return { ...state, exportMessage: "", exportError: "", exportedFiles: [] };
    case "stagesBegun":
      return {
        ...state,
        exporting: true,
        exportStages: markRunning(markPassed(freshExportStages(), "select_dir"), "export"),
      };
    case "stagesFinished":
      return { ...state, exportStages: markPassed(markDone(state.exportStages, "export"), "export_done") };
    case "answered":
      return { ...state, exportedFiles: action.files, exportMessage: action.message };
    case "stageFailed":
      return { ...state, exportStages: markFailed(state.exportStages, action.id), exportError: action.error };
    case "exportEnded":
      return { ...state, exporting: false };
    case "cleared":
      return freshExportState();
  }
}

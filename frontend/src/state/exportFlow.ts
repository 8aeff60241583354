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
  /** Rows of each written file, in the order of `exportedFiles`; empty when the backend gave none. */
  exportedFileRows: number[];
}

/** What an export clears when it starts, and gives back when the user declines to replace files. */
export type ExportShown = Pick<ExportState, "exportStages" | "exportMessage" | "exportError" | "exportedFiles" | "exportedFileRows">;

export type ExportAction =
  | { type: "folderChosen"; dir: string }
  | { type: "errorShown"; error: string }
  | { type: "exportStarted" }
  | { type: "stagesBegun" }
  | { type: "stagesFinished" }
  | { type: "answered"; files: string[]; fileRows: number[]; message: string }
  | { type: "exportDeclined"; shown: ExportShown }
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
    exportedFileRows: [],
  };
}

export function exportReducer(state: ExportState, action: ExportAction): ExportState {
  switch (action.type) {
    case "folderChosen":
      return { ...state, outputDir: action.dir, exportStages: markPassed(freshExportStages(), "select_dir") };
    case "errorShown":
      return { ...state, exportError: action.error };
    case "exportStarted":
      return { ...state, exportMessage: "", exportError: "", exportedFiles: [], exportedFileRows: [] };
    case "stagesBegun":
      return {
        ...state,
        exporting: true,
        exportStages: markRunning(markPassed(freshExportStages(), "select_dir"), "export"),
      };
    case "stagesFinished":
      return { ...state, exportStages: markPassed(markDone(state.exportStages, "export"), "export_done") };
    case "answered":
      return { ...state, exportedFiles: action.files, exportedFileRows: action.fileRows, exportMessage: action.message };
    case "exportDeclined":
      return { ...state, ...action.shown, exporting: false };
    case "stageFailed":
      return { ...state, exportStages: markFailed(state.exportStages, action.id), exportError: action.error };
    case "exportEnded":
      return { ...state, exporting: false };
    case "cleared":
      return freshExportState();
  }
}

// The run's state (the chosen file, its stages, texts, answer and chosen regions) and the
// changes the processing flow makes to it.
import type { ProcessResponse, StageItem } from "../types";
import { freshProcessStages, markDone, markFailed, markPassed, markRunning } from "./stages";

export interface RunState {
  inputPath: string;
  processing: boolean;
  processStages: StageItem[];
  processMessage: string;
  processError: string;
  processResult: ProcessResponse | null;
  /** Whether the run of `processResult` was asked to keep the original columns. */
  originalColumnsKept: boolean;
  /** In ticking order. */
  selectedRegions: string[];
}

export type RunAction =
  | { type: "fileChosen"; path: string }
  | { type: "fileDropped"; path: string }
  | { type: "errorShown"; error: string }
  | { type: "runStarted" }
  | { type: "stagesBegun" }
  | { type: "stageAdvanced"; done: string; next: string }
  | { type: "stageDone"; id: string }
  | {
      type: "answered";
      answer: ProcessResponse;
      originalColumnsKept: boolean;
      selectedRegions: string[];
      message: string;
    }
  | { type: "stageFailed"; id: string; error: string }
  | { type: "runEnded" }
  | { type: "regionToggled"; code: string }
  | { type: "regionsChosen"; codes: string[] }
  | { type: "cleared" };

export function freshRunState(): RunState {
  return {
    inputPath: "",
    processing: false,
    processStages: freshProcessStages(),
    processMessage: "",
    processError: "",
    processResult: null,
    originalColumnsKept: false,
    selectedRegions: [],
  };
}

/** The stage list a file choice leaves: "import" done, the rest waiting. */
const importDone = (): StageItem[] => markPassed(freshProcessStages(), "import");

/** Every region with rows starts chosen, in the answer's order. */
export function regionsWithRows(answer: ProcessResponse): string[] {
  return (answer.region_stats ?? []).filter((stat) => stat.rows > 0).map((stat) => stat.code);
}

export function toggleRegion(selected: readonly string[], code: string): string[] {
  return selected.includes(code) ? selected.filter((chosen) => chosen !== code) : [...selected, code];
}

export function runReducer(state: RunState, action: RunAction): RunState {
  switch (action.type) {
    case "fileChosen":
      return { ...state, inputPath: action.path, processStages: importDone() };
    case "fileDropped":
      return { ...state, inputPath: action.path, processError: "", processStages: importDone() };
    case "errorShown":
      return { ...state, processError: action.error };
    case "runStarted":
      return { ...state, processMessage: "", processError: "" };
    case "stagesBegun":
      return { ...state, processing: true, processStages: markRunning(freshProcessStages(), "import") };
    case "stageAdvanced":
      return { ...state, processStages: markRunning(markDone(state.processStages, action.done), action.next) };
    case "stageDone":
      return { ...state, processStages: markDone(state.processStages, action.id) };
    case "answered":
      return {
        ...state,
        processResult: action.answer,
        originalColumnsKept: action.originalColumnsKept,
        selectedRegions: action.selectedRegions,
        processMessage: action.message,
      };
    case "stageFailed":
      return { ...state, processStages: markFailed(state.processStages, action.id), processError: action.error };
    case "runEnded":
      return { ...state, processing: false };
    case "regionToggled":
      return { ...state, selectedRegions: toggleRegion(state.selectedRegions, action.code) };
    case "regionsChosen":
      return { ...state, selectedRegions: [...action.codes] };
    case "cleared":
      return freshRunState();
  }
}

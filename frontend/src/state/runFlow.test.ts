import { describe, expect, it } from "vitest";
import { region, result } from "../test/appHarness";
import type { StageStatus } from "../types";
import { freshRunState, regionsWithRows, runReducer, type RunAction, type RunState } from "./runFlow";
import { freshProcessStages } from "./stages";

/** The process stage list with these statuses, in stage order. */
const stagesAt = (...statuses: StageStatus[]) =>
  freshProcessStages().map((stage, i) => ({ ...stage, status: statuses[i] }));

const answer = result();
const later = result({ database_date: "2026-09-01" });

/** Mid-way through a second run: a file, an earlier result and texts on show. */
const busy: RunState = {
  inputPath: "C:\\lists\\numbers.csv",
  processing: true,
  processStages: stagesAt("完成", "完成", "处理中", "等待", "等待"),
  processMessage: "识别完成：成功 7 条，未识别 3 条，无效 2 条。",
  processError: "输入文件为空",
  processResult: answer,
  originalColumnsKept: true,
  selectedRegions: ["NY", "CA"],
};

describe("runReducer", () => {
  it.each<[string, RunState, RunAction, Partial<RunState>]>([
    [
      "a dialog choice takes the path and shows import done, leaving the error",
      busy,
      { type: "fileChosen", path: "/in/next.csv" },
      { inputPath: "/in/next.csv", processStages: stagesAt("完成", "等待", "等待", "等待", "等待") },
    ],
    [
      "a drop takes the path, shows import done and clears the error",
      busy,
      { type: "fileDropped", path: "/in/next.csv" },
      { inputPath: "/in/next.csv", processError: "", processStages: stagesAt("完成", "等待", "等待", "等待", "等待") },
    ],
    ["an error replaces the error alone", busy, { type: "errorShown", error: "busy" }, { processError: "busy" }],
    ["a start clears both texts and leaves the stages", busy, { type: "runStarted" }, { processMessage: "", processError: "" }],
    [
      "the stages begin from a fresh list, not from the one shown",
      { ...busy, processing: false, processStages: stagesAt("完成", "完成", "失败", "等待", "等待") },
      { type: "stagesBegun" },
      { processing: true, processStages: stagesAt("处理中", "等待", "等待", "等待", "等待") },
    ],
    [
      "advancing marks one stage done and the next running",
      busy,
      { type: "stageAdvanced", done: "match", next: "stats" },
      { processStages: stagesAt("完成", "完成", "完成", "处理中", "等待") },
    ],
    [
      "the last stage is marked done",
      { ...busy, processStages: stagesAt("完成", "完成", "完成", "完成", "处理中") },
      { type: "stageDone", id: "complete" },
      { processStages: stagesAt("完成", "完成", "完成", "完成", "完成") },
    ],
    [
      "an answer sets result, what its run kept, selection and message together, and nothing else",
      busy,
      { type: "answered", answer: later, originalColumnsKept: false, selectedRegions: ["TX"], message: "done" },
      { processResult: later, originalColumnsKept: false, selectedRegions: ["TX"], processMessage: "done" },
    ],
    [
      "a failure marks the running stage failed and keeps the earlier result",
      busy,
      { type: "stageFailed", id: "match", error: "XLSX 导入将在下一版支持，请先使用 TXT 或 CSV" },
      {
        processStages: stagesAt("完成", "完成", "失败", "等待", "等待"),
        processError: "XLSX 导入将在下一版支持，请先使用 TXT 或 CSV",
      },
    ],
    ["the end of a run frees the start button", busy, { type: "runEnded" }, { processing: false }],
    ["ticking a chosen region takes it out", busy, { type: "regionToggled", code: "NY" }, { selectedRegions: ["CA"] }],
    [
      "ticking another region adds it at the end, in ticking order",
      busy,
      { type: "regionToggled", code: "无效" },
      { selectedRegions: ["NY", "CA", "无效"] },
    ],
    ["choosing regions replaces the selection in the order given", busy, { type: "regionsChosen", codes: ["TX", "CA"] }, { selectedRegions: ["TX", "CA"] }],
    ["choosing none empties the selection", busy, { type: "regionsChosen", codes: [] }, { selectedRegions: [] }],
    ["a clear returns everything to its start", busy, { type: "cleared" }, freshRunState()],
  ])("%s", (_name, before, action, changes) => {
    const snapshot = structuredClone(before);
    expect(runReducer(before, action)).toEqual({ ...before, ...changes });
    expect(before).toEqual(snapshot);
  });

  it("starts with no file, no result and every stage waiting", () => {
    expect(freshRunState()).toEqual({
      inputPath: "",
      processing: false,
      processStages: stagesAt("等待", "等待", "等待", "等待", "等待"),
      processMessage: "",
      processError: "",
      processResult: null,
      originalColumnsKept: false,
      selectedRegions: [],
    });
  });
});

describe("regionsWithRows", () => {
  it.each([
    ["every region with rows, in the answer's order", result(), ["CA", "NY", "未识别", "无效"]],
    [
      "only the unmatched and invalid entries when no state has rows",
      result({ region_stats: [region("CA", 0), region("未识别", 4), region("无效", 1)] }),
      ["未识别", "无效"],
    ],
    ["none when the answer has no rows", result({ region_stats: [region("CA", 0)] }), []],
    ["none when the answer has no region table", { ...result(), region_stats: null as never }, []],
  ])("%s", (_name, response, expected) => {
    expect(regionsWithRows(response)).toEqual(expected);
  });
});

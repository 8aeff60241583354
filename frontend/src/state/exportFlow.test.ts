import { describe, expect, it } from "vitest";
import type { StageStatus } from "../types";
import { exportReducer, freshExportState, type ExportAction, type ExportState } from "./exportFlow";
import { freshExportStages } from "./stages";

/** The export stage list with these statuses, in stage order. */
const stagesAt = (...statuses: StageStatus[]) =>
  freshExportStages().map((stage, i) => ({ ...stage, status: statuses[i] }));

/** After one export, with its texts and files on show. */
const exported: ExportState = {
  outputDir: "/out",
  exporting: false,
  exportStages: stagesAt("完成", "完成", "完成"),
  exportMessage: "导出完成：8 行，2 个文件。",
  exportError: "",
  exportedFiles: ["/out/a.txt", "/out/b.txt"],
  exportedFileRows: [5, 3],
};
const failed: ExportState = {
  ...exported,
  exportStages: stagesAt("完成", "失败", "等待"),
  exportMessage: "",
  exportError: "磁盘已满",
  exportedFiles: [],
  exportedFileRows: [],
};
const underWay: ExportState = { ...exported, exporting: true, exportStages: stagesAt("完成", "处理中", "等待") };

describe("exportReducer", () => {
  it.each<[string, ExportState, ExportAction, Partial<ExportState>]>([
    [
      "a folder choice takes the folder and shows select_dir done, leaving the error",
      failed,
      { type: "folderChosen", dir: "/elsewhere" },
      { outputDir: "/elsewhere", exportStages: stagesAt("完成", "等待", "等待") },
    ],
    ["an error replaces the error alone", exported, { type: "errorShown", error: "请先选择输出目录。" }, { exportError: "请先选择输出目录。" }],
    [
      "a start clears the texts and the files and leaves the stages",
      exported,
      { type: "exportStarted" },
      { exportMessage: "", exportError: "", exportedFiles: [], exportedFileRows: [] },
    ],
    [
      "the stages begin from a fresh list, not from the one shown",
      exported,
      { type: "stagesBegun" },
      { exporting: true, exportStages: stagesAt("完成", "处理中", "等待") },
    ],
    ["the answer finishes the stages", underWay, { type: "stagesFinished" }, { exportStages: stagesAt("完成", "完成", "完成") }],
    [
      "the answer's files and message are shown together",
      underWay,
      { type: "answered", files: ["/out/c.csv"], fileRows: [1234], message: "done" },
      { exportedFiles: ["/out/c.csv"], exportedFileRows: [1234], exportMessage: "done" },
    ],
    [
      "declining to replace files gives back what was shown before the start and frees the button",
      { ...underWay, exportMessage: "", exportedFiles: [], exportedFileRows: [] },
      {
        type: "exportDeclined",
        shown: {
          exportStages: exported.exportStages,
          exportMessage: exported.exportMessage,
          exportError: "",
          exportedFiles: exported.exportedFiles,
          exportedFileRows: exported.exportedFileRows,
        },
      },
      exported,
    ],
    [
      "a failure marks the running stage failed",
      underWay,
      { type: "stageFailed", id: "export", error: "磁盘已满" },
      { exportStages: stagesAt("完成", "失败", "等待"), exportError: "磁盘已满" },
    ],
    ["the end of an export frees the export button", underWay, { type: "exportEnded" }, { exporting: false }],
    ["a clear returns everything to its start", underWay, { type: "cleared" }, freshExportState()],
  ])("%s", (_name, before, action, changes) => {
    const snapshot = structuredClone(before);
    expect(exportReducer(before, action)).toEqual({ ...before, ...changes });
    expect(before).toEqual(snapshot);
  });

  it("starts with no folder, no files and every stage waiting", () => {
    expect(freshExportState()).toEqual({
      outputDir: "",
      exporting: false,
      exportStages: stagesAt("等待", "等待", "等待"),
      exportMessage: "",
      exportError: "",
      exportedFiles: [],
      exportedFileRows: [],
    });
  });
});

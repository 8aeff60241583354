import { describe, expect, it } from "vitest";
import { freshExportStages, freshProcessStages, markDone, markFailed, markPassed, markRunning } from "./stages";

const statuses = (stages: { status: string }[]) => stages.map((stage) => stage.status);

describe("stage lists", () => {
  it("start with every stage waiting, in order", () => {
    expect(freshProcessStages().map((s) => [s.id, s.label, s.status])).toEqual([
      ["import", "导入文件", "等待"],
      ["clean", "清洗号码", "等待"],
      ["match", "匹配地区", "等待"],
      ["stats", "生成统计", "等待"],
      ["complete", "完成", "等待"],
    ]);
    expect(freshExportStages().map((s) => [s.id, s.label, s.status])).toEqual([
      ["select_dir", "选择目录", "等待"],
      ["export", "导出中", "等待"],
      ["export_done", "已生成文件", "等待"],
    ]);
  });

  it.each([
    ["running", markRunning, "clean", ["等待", "处理中", "等待", "等待", "等待"]],
    ["done", markDone, "match", ["等待", "等待", "完成", "等待", "等待"]],
    ["failed", markFailed, "complete", ["等待", "等待", "等待", "等待", "失败"]],
    ["passed", markPassed, "import", ["完成", "等待", "等待", "等待", "等待"]],
  ] as const)("mark %s changes only the named stage, in a new list", (_name, mark, id, expected) => {
    const before = freshProcessStages();
    const after = mark(before, id);
    expect(statuses(after)).toEqual(expected);
    expect(after).not.toBe(before);
    expect(statuses(before)).toEqual(["等待", "等待", "等待", "等待", "等待"]);
  });

  it.each([markRunning, markDone, markFailed, markPassed])("marking an unknown id returns the list unchanged (%#)", (mark) => {
    const before = markDone(freshExportStages(), "select_dir");
    expect(mark(before, "stats")).toBe(before);
  });
});

import { describe, expect, it } from "vitest";
import type { ImportLogEntry } from "../types";
import { addLogEntry, createLogEntry, fileNameOf, markNewestExported } from "./importLog";

const summary = { total_rows: 12, success: 7, unknown: 3, invalid: 2, duplicates_removed: 0, processed_rows: 12 };
const entry = (id: string): ImportLogEntry => ({
  id,
  fileName: `${id}.csv`,
  importedAt: "",
  total: 0,
  success: 0,
  unknown: 0,
  invalid: 0,
  exportStatus: "未导出",
});

describe("fileNameOf", () => {
  it.each([
    ["C:\\Users\\li\\numbers.csv", "numbers.csv"],
    ["/home/li/lists/numbers.txt", "numbers.txt"],
    ["D:/mixed\\sep/a.csv", "a.csv"],
    ["plain.csv", "plain.csv"],
    ["/home/li/folder/", "/home/li/folder/"],
  ])("%s gives %s", (path, expected) => {
    expect(fileNameOf(path)).toBe(expected);
  });
});

describe("import log entries", () => {
  it.each([
    ["zh-CN", "2026/07/20 20:00:00", "未导出"],
    ["zh-TW", "2026/07/20 20:00:00", "未导出"],
    ["en", "2026/07/20 08:00:00", "Not exported"],
  ] as const)("an entry made in %s", (language, importedAt, exportStatus) => {
    const made = createLogEntry(
      "C:\\in\\list.csv",
      summary,
      new Date("2026-07-20T12:00:00Z"),
      language,
      new Date(1_784_548_800_123),
    );
    expect(made).toEqual({
      id: "1784548800123",
      fileName: "list.csv",
      importedAt,
      total: 12,
      success: 7,
      unknown: 3,
      invalid: 2,
      exportStatus,
    });
  });

  it("a run keeps the newest 20 entries, the new one first", () => {
    const old = Array.from({ length: 35 }, (_, i) => entry(`old${i}`));
    const next = addLogEntry(old, entry("new"));
    expect(next).toHaveLength(20);
    expect(next[0].id).toBe("new");
    expect(next[19].id).toBe("old18");
  });

  it.each([
    ["zh-CN", "已导出"],
    ["en", "Exported"],
  ] as const)("an export in %s marks only the newest entry", (language, status) => {
    const marked = markNewestExported([entry("a"), entry("b")], language);
    expect(marked.map((e) => e.exportStatus)).toEqual([status, "未导出"]);
    expect(markNewestExported([], language)).toEqual([]);
  });
});

import { screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { ImportLogEntry } from "../types";
import { ImportLogPage } from "./ImportLogPage";
import { renderInLanguage } from "./testing";

const entry = (parts: Partial<ImportLogEntry>): ImportLogEntry => ({
  id: "1",
  fileName: "numbers.csv",
  importedAt: "2026/07/20 20:00:00",
  total: 10,
  success: 8,
  unknown: 1,
  invalid: 1,
  exportStatus: "未导出",
  ...parts,
});

const rows = () => [...document.querySelectorAll("tbody tr")].map((r) => [...r.querySelectorAll("td")].map((td) => td.textContent));
const clearButton = () => document.querySelector<HTMLButtonElement>(".section-heading button")!;

describe("ImportLogPage", () => {
  it("with an empty log shows the one empty row and a disabled clear button", () => {
    const onClearLogs = vi.fn();
    const view = renderInLanguage(<ImportLogPage logs={[]} onClearLogs={onClearLogs} />);
    const cell = document.querySelector("tbody td")!;
    expect(cell).toHaveClass("empty-cell");
    expect(cell).toHaveAttribute("colspan", "7");
    expect(cell).toHaveTextContent("暂无导入记录。完成一次识别后会显示在这里。");
    expect(clearButton()).toHaveTextContent("清空导入日志");
    expect(clearButton()).toBeDisabled();
    view.switchLanguage("en");
    expect(cell).toHaveTextContent("No import records yet. A completed recognition task will appear here.");
  });

  it("lists every entry in the order given with counts grouped by thousands", async () => {
    const onClearLogs = vi.fn();
    const logs = Array.from({ length: 35 }, (_, i) => entry({ id: String(i), fileName: `f${i}.csv` }));
    logs[0] = entry({ id: "big", fileName: "big.txt", total: 1234567, success: 1200000, unknown: 34000, invalid: 567, exportStatus: "已导出" });
    renderInLanguage(<ImportLogPage logs={logs} onClearLogs={onClearLogs} />);
    expect(rows()).toHaveLength(35);
    expect(rows()[0]).toEqual(["big.txt", "2026/07/20 20:00:00", "1,234,567", "1,200,000", "34,000", "567", "已导出"]);
    expect(rows()[34][0]).toBe("f34.csv");
    expect(screen.queryByRole("button", { name: /更多|more/i })).toBeNull();
    await userEvent.click(clearButton());
    expect(onClearLogs).toHaveBeenCalledTimes(1);
  });

  it.each([
    { stored: "未导出", zh: "未导出", en: "Not exported" },
    { stored: "已导出", zh: "已导出", en: "Exported" },
    { stored: "Not exported", zh: "Not exported", en: "Not exported" },
    { stored: "Exported", zh: "Exported", en: "Exported" },
    { stored: "导出中断", zh: "导出中断", en: "导出中断" },
  ])("shows the status $stored as $zh / $en, always as a green tag", ({ stored, zh, en }) => {
    const view = renderInLanguage(<ImportLogPage logs={[entry({ exportStatus: stored })]} onClearLogs={vi.fn()} />);
    const tag = document.querySelector("tbody .state-tag")!;
    expect(tag.className).toBe("state-tag");
    expect(tag).toHaveTextContent(zh);
    view.switchLanguage("zh-TW");
    expect(tag).toHaveTextContent(zh);
    view.switchLanguage("en");
    expect(tag).toHaveTextContent(en);
  });
});

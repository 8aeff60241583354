import { screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { ResultsPage, type ResultsPageProps } from "./ResultsPage";
import { makeResult, previewRow, regionStat, renderInLanguage } from "./testing";

function props(parts: Partial<ResultsPageProps> = {}): ResultsPageProps {
  return {
    processResult: null,
    selectedRegions: [],
    onRegionToggle: vi.fn(),
    onSelectRegions: vi.fn(),
    onClearCurrentData: vi.fn(),
    callingHours: { start: "08:00", end: "21:00" },
    ...parts,
  };
}

const CODES = ["AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "ID", "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO"];
const manyRegions = (n: number) => CODES.slice(0, n).map((code, i) => regionStat(code, 100 - i));

const panels = () => [...document.querySelectorAll<HTMLElement>(".data-panel:not(.region-map-panel):not(.group-stats-panel)")];
const bodyRows = (panel: HTMLElement) => panel.querySelectorAll("tbody tr").length;
const footer = (panel: HTMLElement) => panel.querySelector<HTMLElement>(".progressive-footer")!;

describe("ResultsPage", () => {
  it("without a run shows the empty state and still offers clearing", async () => {
    const p = props();
    const view = renderInLanguage(<ResultsPage {...p} />);
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("处理摘要");
    expect(screen.getByText("暂无处理结果，请先导入号码并开始识别。")).toBeInTheDocument();
    expect(
      screen.getByText("启动后不会自动载入上次预览、地区统计或导出选择。完成一次识别后，这里只展示当前任务的数据。"),
    ).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "清除当前数据" }));
    expect(p.onClearCurrentData).toHaveBeenCalledTimes(1);
    view.switchLanguage("en");
    expect(screen.getByText("No result yet. Import numbers and start recognition first.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Clear Current Data" })).toBeInTheDocument();
  });

  it("shows the five summary counts with thousands separators", () => {
    const result = makeResult([regionStat("CA", 3)], {
      summary: { total_rows: 1234567, success: 1000000, unknown: 234000, invalid: 567, duplicates_removed: 1000, processed_rows: 1233567 },
    });
    renderInLanguage(<ResultsPage {...props({ processResult: result })} />);
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("真实处理摘要");
    const cards = [...document.querySelectorAll(".metric-card")].map((c) => c.textContent);
    expect(cards).toEqual(["总行数1,234,567", "识别成功1,000,000", "未识别234,000", "无效号码567", "重复已移除1,000"]);
    expect(document.querySelectorAll(".field-help span")).toHaveLength(5);
  });

  it("with fewer than 10 regions shows them all and no button", () => {
    renderInLanguage(<ResultsPage {...props({ processResult: makeResult(manyRegions(3)) })} />);
    const regions = panels()[0];
    expect(bodyRows(regions)).toBe(3);
    expect(footer(regions)).toHaveTextContent("已显示 3 / 3 个地区已显示全部");
    expect(within(regions).queryByRole("button", { name: "显示更多地区" })).toBeNull();
  });

  it("shows every region at once, with no show-more button, and follows a new run", () => {
    const p = props({ processResult: makeResult(manyRegions(25)) });
    const view = renderInLanguage(<ResultsPage {...p} />);
    expect(bodyRows(panels()[0])).toBe(25);
    expect(footer(panels()[0]).textContent).toBe("已显示 25 / 25 个地区已显示全部");
    expect(within(panels()[0]).queryByRole("button", { name: "显示更多地区" })).toBeNull();

    view.rerenderPage(<ResultsPage {...p} processResult={makeResult(manyRegions(24), { input_path: "/other.csv" })} />);
    expect(bodyRows(panels()[0])).toBe(24);
    expect(footer(panels()[0])).toHaveTextContent("已显示 24 / 24 个地区");
  });

  it("shows preview rows in the steps 10, 20, 40, 50", async () => {
    const preview = Array.from({ length: 50 }, (_, i) => previewRow({ raw: `row ${i}` }));
    const view = renderInLanguage(<ResultsPage {...props({ processResult: makeResult(manyRegions(2), { preview }) })} />);
    const panel = panels()[1];
    const counts = [bodyRows(panel)];
    while (within(panel).queryByRole("button", { name: "显示更多结果" })) {
      await userEvent.click(within(panel).getByRole("button", { name: "显示更多结果" }));
      counts.push(bodyRows(panel));
    }
    expect(counts).toEqual([10, 20, 40, 50]);
    expect(footer(panel)).toHaveTextContent("已显示 50 / 50 条已显示全部");
    expect(panel.querySelector(".panel-title-row .soft-tag")).toHaveTextContent("已显示 50 / 50 条");
    view.switchLanguage("en");
    expect(footer(panel)).toHaveTextContent("Showing 50 / 50All shown");
  });

  it.each([
    {
      language: "zh-CN" as const,
      matched: ["2125550100", "+12125550100", "美国", "NY（纽约）", "New York", "Verizon", "识别成功"],
      invalid: ["12", "-", "美国", "无效（无效）", "-", "-", "无效号码"],
      unknown: ["9995550100", "+19995550100", "美国", "未识别（未识别）", "-", "-", "未识别"],
    },
    {
      language: "en" as const,
      matched: ["2125550100", "+12125550100", "United States", "NY", "New York", "Verizon", "Matched"],
      invalid: ["12", "-", "United States", "无效", "-", "-", "Invalid"],
      unknown: ["9995550100", "+19995550100", "United States", "未识别", "-", "-", "Unknown"],
    },
  ])("shows matched, invalid and unknown preview rows in $language", ({ language, matched, invalid, unknown }) => {
    const preview = [
      previewRow(),
      previewRow({ raw: "12", standard: "", region: "无效", city: "", carrier: "", status: "无效号码", npa_nxx: "" }),
      previewRow({ raw: "9995550100", standard: "+19995550100", region: "未识别", city: "", carrier: "", status: "未识别" }),
    ];
    renderInLanguage(<ResultsPage {...props({ processResult: makeResult(manyRegions(1), { preview }) })} />, language);
    const rows = [...panels()[1].querySelectorAll("tbody tr")];
    const cells = rows.map((row) => [...row.querySelectorAll("td")].map((td) => td.textContent));
    expect(cells).toEqual([matched, invalid, unknown]);
    expect(rows.map((row) => row.querySelector(".state-tag")!.className)).toEqual([
      "state-tag 识别成功",
      "state-tag 无效号码",
      "state-tag 未识别",
    ]);
  });

  it("ticks the selected regions and reports a change with the code", async () => {
    const p = props({ processResult: makeResult(manyRegions(3)), selectedRegions: ["AL", "AZ"] });
    renderInLanguage(<ResultsPage {...p} />);
    const boxes = within(panels()[0]).getAllByRole("checkbox");
    expect(boxes.map((b) => (b as HTMLInputElement).checked)).toEqual([true, false, true]);
    await userEvent.click(screen.getByRole("checkbox", { name: "AL（阿拉巴马）" }));
    expect(p.onRegionToggle).toHaveBeenCalledWith("AL");
    await userEvent.click(boxes[1]);
    expect(p.onRegionToggle).toHaveBeenLastCalledWith("AK");
  });

  it("shows the region table's counts with separators, labels switching with the language", () => {
    const result = makeResult([regionStat("CA", 1234567, { success: 1234000, unknown: 500, invalid: 67 }), regionStat("GU", 5)]);
    const view = renderInLanguage(<ResultsPage {...props({ processResult: result })} />);
    const cells = () => [...panels()[0].querySelectorAll("tbody tr")].map((r) => [...r.querySelectorAll("td")].slice(1).map((td) => td.textContent));
    expect(cells()).toEqual([
      ["CA（加利福尼亚）", "1,234,567", "1,234,000", "500", "67"],
      ["GU", "5", "5", "0", "0"],
    ]);
    view.switchLanguage("en");
    expect(cells()[0][0]).toBe("CA");
    expect(screen.getByRole("heading", { name: "State/Region Statistics" })).toBeInTheDocument();
  });
  it.each([
    ["an older shell's answer", {}, false],
    ["a table without zones", { time_zone_stats: [] }, false],
    ["zones", { time_zone_stats: [{ zone: "America/New_York", rows: 3, share: 1 }] }, true],
  ])("with %s the time zone panel is %s, right after the map", (_name, parts, shownPanel) => {
    renderInLanguage(<ResultsPage {...props({ processResult: makeResult([regionStat("NY", 3)], parts) })} />);
    const order = [...document.querySelectorAll(".page-stack > .data-panel")].map((panel) =>
      panel.classList.contains("region-map-panel") ? "map" : panel.classList.contains("time-zone-panel") ? "zones" : "other",
    );
    const map = order.indexOf("map");
    expect(order[map + 1]).toBe(shownPanel ? "zones" : "other");
    expect(order.includes("zones")).toBe(shownPanel);
  });
});

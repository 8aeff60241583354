import { fireEvent, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactElement } from "react";
import { describe, expect, it, vi } from "vitest";
import { REGION_SHAPES } from "./regionShapes";
import { ExportPage, type ExportPageProps } from "./ExportPage";
import { ResultsPage } from "./ResultsPage";
import type { ProcessResponse } from "../types";
import { makeResult, regionStat, renderInLanguage } from "./testing";

const result = makeResult([regionStat("CA", 5), regionStat("NY", 3), regionStat("TX", 2), regionStat("未识别", 1)]);

function exportPage(selectedRegions: string[], onSelectRegions: (codes: string[]) => void, processResult = result) {
  const props: ExportPageProps = {
    coreBlocked: false,
    processResult,
    selectedRegions,
    outputDir: "",
    exporting: false,
    exportStages: [],
    exportMessage: "",
    exportError: "",
    exportedFiles: [],
    exportedFileRows: [],
    onRegionToggle: vi.fn(),
    onSelectRegions,
    onSelectOutputDirectory: vi.fn(),
    originalColumnsKept: false,
    includeOriginalColumns: false,
    onIncludeOriginalColumnsChange: vi.fn(),
    citiesByRegion: false,
    onCitiesByRegionChange: vi.fn(),
    includeTimeZone: false,
    onIncludeTimeZoneChange: vi.fn(),
    onExport: vi.fn(),
    canOpenExportFolder: false,
    onOpenExportFolder: vi.fn(),
  };
  return <ExportPage {...props} />;
}

function resultsPage(selectedRegions: string[], onSelectRegions: (codes: string[]) => void, processResult = result) {
  return (
    <ResultsPage
      processResult={processResult}
      selectedRegions={selectedRegions}
      callingHours={{ start: "08:00", end: "21:00" }}
      onRegionToggle={vi.fn()}
      onSelectRegions={onSelectRegions}
      onClearCurrentData={vi.fn()}
    />
  );
}

type Page = (selected: string[], onSelect: (codes: string[]) => void, processResult?: ProcessResponse) => ReactElement;

const PAGES: Array<[string, string, Page]> = [
  ["results page", ".result-region-table", resultsPage],
  ["export page", ".export-region-table", exportPage],
];

describe.each(PAGES)("quick selection on the %s", (_page, tableClass, page) => {
  const panel = () => document.querySelector<HTMLElement>(tableClass)!.closest("section")!;

  it.each([
    ["全选", ["NY"], ["CA", "NY", "TX", "未识别"]],
    ["全不选", ["NY", "CA"], []],
    ["只选 TX（德克萨斯）", ["NY", "CA"], ["TX"]],
    ["只选 未识别（未识别）", [], ["未识别"]],
  ])("%s with %j selected chooses %j", async (button, selected, chosen) => {
    const onSelectRegions = vi.fn();
    renderInLanguage(page(selected, onSelectRegions));
    await userEvent.click(within(panel()).getByRole("button", { name: button }));
    expect(onSelectRegions.mock.calls).toEqual([[chosen]]);
  });

  it.each([
    ["everything selected: only None", ["CA", "NY", "TX", "未识别"], { 全选: true, 全不选: false }],
    ["nothing selected: only All", [], { 全选: false, 全不选: true }],
    ["some selected: both", ["TX"], { 全选: false, 全不选: false }],
  ])("%s can be pressed", (_name, selected, disabled) => {
    renderInLanguage(page(selected, vi.fn()));
    for (const [name, off] of Object.entries(disabled)) {
      expect(within(panel()).getByRole("button", { name })).toHaveProperty("disabled", off);
    }
  });

  it("speaks English", () => {
    const view = renderInLanguage(page([], vi.fn()), "en");
    expect(within(panel()).getByRole("button", { name: "All" })).toBeInTheDocument();
    expect(within(panel()).getByRole("button", { name: "None" })).toBeInTheDocument();
    expect(within(panel()).getByRole("button", { name: "Only CA" })).toHaveTextContent("Only");
    view.switchLanguage("zh-CN");
    expect(within(panel()).getByRole("button", { name: "只选 CA（加利福尼亚）" })).toHaveTextContent("只选");
  });

  it("draws a long region table in the page's own scroll, only the rows in view", () => {
    const every = makeResult(REGION_SHAPES.map((shape, i) => regionStat(shape.code, 100 + i)));
    const codes = REGION_SHAPES.map((shape) => shape.code);
    renderInLanguage(page(codes, vi.fn(), every), "en");
    const table = document.querySelector<HTMLElement>(tableClass)!;
    // In English a row's box is named by the code alone.
    const drawn = () => [...table.querySelectorAll("tbody tr:not(.window-spacer) input[type=checkbox]")].map((box) => box.getAttribute("aria-label"));
    expect(table.querySelector(".progressive-footer")!.textContent).toBe("Showing 69 / 69 regionsAll shown");
    // The window of jsdom is 768 px tall: the first rows and a few more, the rest stood in for.
    expect(drawn().length).toBeLessThan(40);
    expect(drawn()[0]).toBe(codes[0]);
    expect(table.querySelectorAll(".window-spacer")).toHaveLength(1);

    // Scrolled down the page until the table's last rows are in view.
    table.querySelector("tbody")!.getBoundingClientRect = () => ({ top: -60 * 42 }) as DOMRect;
    fireEvent.scroll(document);
    expect(drawn().at(-1)).toBe(codes[68]);
    expect(drawn()).not.toContain(codes[0]);
    expect(table.querySelectorAll(".window-spacer")).toHaveLength(1);
  });
});

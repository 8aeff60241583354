import { fireEvent, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import * as plans from "../state/exportPlan";
import type { GroupStat, StageItem } from "../types";
import { ExportPage, type ExportPageProps } from "./ExportPage";
import { FILE_ROW_STRIDE } from "./FileWindow";
import { groupStat, makeResult, regionStat, renderInLanguage } from "./testing";

vi.mock("../state/exportPlan", async (importOriginal) => {
  const original = await importOriginal<typeof import("../state/exportPlan")>();
  return { ...original, exportPlanFor: vi.fn(original.exportPlanFor) };
});

const FRESH: StageItem[] = [
  { id: "select_dir", label: "选择目录", status: "等待" },
  { id: "export", label: "导出中", status: "等待" },
  { id: "export_done", label: "已生成文件", status: "等待" },
];

function props(parts: Partial<ExportPageProps> = {}): ExportPageProps {
  return {
    coreBlocked: false,
    processResult: null,
    selectedRegions: [],
    outputDir: "",
    exporting: false,
    exportStages: FRESH,
    exportMessage: "",
    exportError: "",
    exportedFiles: [],
    exportedFileRows: [],
    onRegionToggle: vi.fn(),
    onSelectRegions: vi.fn(),
    onSelectOutputDirectory: vi.fn(),
    originalColumnsKept: true,
    includeOriginalColumns: false,
    onIncludeOriginalColumnsChange: vi.fn(),
    citiesByRegion: false,
    onCitiesByRegionChange: vi.fn(),
    includeTimeZone: false,
    onIncludeTimeZoneChange: vi.fn(),
    onExport: vi.fn(),
    canOpenExportFolder: true,
    onOpenExportFolder: vi.fn(),
    ...parts,
  };
}

const STATES = ["AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "ID", "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "DC", "PR"];

const headingChips = () => [...document.querySelectorAll(".section-heading .summary-strip span")].map((s) => s.textContent);
const actionCells = () => [...document.querySelectorAll(".export-summary span")].map((s) => s.textContent);
const plannedFiles = () => [...document.querySelectorAll(".export-action-panel .file-list li")].map((li) => li.textContent);
const exportButton = () => document.querySelector<HTMLButtonElement>(".export-main-button")!;
const selects = () => screen.getAllByRole("combobox") as HTMLSelectElement[];
const today = plans.exportDate();

describe("ExportPage", () => {
  it("without a run shows the empty state with zero chips", () => {
    const view = renderInLanguage(<ExportPage {...props()} />);
    expect(headingChips()).toEqual(["已选 0 个地区", "0 行", "0 个文件"]);
    expect(screen.getByText("暂无可导出数据，请先完成识别。")).toBeInTheDocument();
    expect(exportButton()).toBeNull();
    view.switchLanguage("en");
    expect(headingChips()).toEqual(["0 regions selected", "0 rows", "0 files"]);
    expect(screen.getByText("No exportable data. Complete recognition first.")).toBeInTheDocument();
  });

  it("merged with nothing selected plans one empty file and still lets the root refuse", async () => {
    const p = props({ processResult: makeResult([regionStat("CA", 1200), regionStat("NY", 34)]) });
    renderInLanguage(<ExportPage {...p} />);
    expect(selects()[0].value).toBe("merged");
    expect(selects()[1].value).toBe("txt");
    expect(headingChips()).toEqual(["已选 0 个地区", "0 行", "1 个文件"]);
    expect(actionCells()).toEqual(["0 个地区", "0 行", "1 个文件"]);
    expect(plannedFiles()).toEqual([`quorvel_${today}_勾选地区合并.txt`]);
    expect(exportButton()).toBeEnabled();
    await userEvent.click(exportButton());
    expect(p.onExport).toHaveBeenCalledWith({ mode: "merged", format: "txt" });
  });

  it("full with nothing selected plans every row of the run in one file", async () => {
    const p = props({ processResult: makeResult([regionStat("CA", 1200), regionStat("NY", 34)]) });
    renderInLanguage(<ExportPage {...p} />);
    await userEvent.selectOptions(selects()[0], "full");
    await userEvent.selectOptions(selects()[1], "csv");
    expect(headingChips()).toEqual(["已选 0 个地区", "1,234 行", "1 个文件"]);
    expect(plannedFiles()).toEqual([`quorvel_${today}_完整结果.csv`]);
    await userEvent.click(exportButton());
    expect(p.onExport).toHaveBeenCalledWith({ mode: "full", format: "csv" });
  });

  it("separate with 12 selected lists three names and the count of the rest", async () => {
    const regions = STATES.slice(0, 14).map((code) => regionStat(code, 10));
    const view = renderInLanguage(<ExportPage {...props({ processResult: makeResult(regions), selectedRegions: STATES.slice(0, 12) })} />);
    await userEvent.selectOptions(selects()[0], "separate");
    expect(actionCells()).toEqual(["12 个地区", "120 行", "12 个文件"]);
    expect(plannedFiles()).toEqual(["AL", "AK", "AZ"].map((code) => `quorvel_${today}_${code}.txt`));
    expect(screen.getByText("还有 9 个文件")).toBeInTheDocument();
    view.switchLanguage("en");
    expect(screen.getByText("9 more files")).toBeInTheDocument();
    expect(actionCells()).toEqual(["12 regions", "120 rows", "12 files"]);
  });

  it("by_city makes one file of a city found in two selected states", async () => {
    const city = (region: string, name: string, rows: number): GroupStat => ({ region, code: `${region}_${name}`, name, rows });
    const result = makeResult([regionStat("MO", 7), regionStat("KS", 5), regionStat("IL", 4)], {
      city_stats: [city("MO", "Kansas City", 6), city("MO", "St. Louis", 1), city("KS", "Kansas City", 5), city("IL", "Chicago", 4)],
    });
    renderInLanguage(<ExportPage {...props({ processResult: result, selectedRegions: ["MO", "KS"] })} />);
    await userEvent.selectOptions(selects()[0], "by_city");
    expect(actionCells()).toEqual(["2 个地区", "12 行", "2 个文件"]);
    expect(plannedFiles()).toEqual([`quorvel_${today}_城市_Kansas_City.txt`, `quorvel_${today}_城市_St._Louis.txt`]);
  });

  describe("keeping same-named cities of different regions apart", () => {
    const city = groupStat;
    const result = makeResult([regionStat("IL", 6), regionStat("MA", 1), regionStat("OR", 3)], {
      city_stats: [city("IL", "Springfield", 4), city("MA", "Springfield", 1), city("IL", "Chicago", 2), city("OR", "Portland", 3)],
    });
    const box = () => screen.queryByRole("checkbox", { name: "同名城市按州分开" });

    it("is offered only in the by-city mode and reports a tick", async () => {
      const p = props({ processResult: result, selectedRegions: ["IL", "MA", "OR"] });
      renderInLanguage(<ExportPage {...p} />);
      for (const mode of ["merged", "separate", "by_carrier", "full"]) {
        await userEvent.selectOptions(selects()[0], mode);
        expect(box()).toBeNull();
      }
      await userEvent.selectOptions(selects()[0], "by_city");
      expect(box()).not.toBeChecked();
      await userEvent.click(box()!);
      expect(p.onCitiesByRegionChange).toHaveBeenCalledWith(true);
    });

    it.each([
      [false, ["2 个地区", "7 行", "2 个文件"], [`quorvel_${today}_城市_Chicago.txt`, `quorvel_${today}_城市_Springfield.txt`]],
      [
        true,
        ["2 个地区", "7 行", "3 个文件"],
        [`quorvel_${today}_城市_Chicago_IL.txt`, `quorvel_${today}_城市_Springfield_IL.txt`, `quorvel_${today}_城市_Springfield_MA.txt`],
      ],
    ])("ticked %s: the plan counts the files it makes", async (citiesByRegion, cells, files) => {
      const selected = { processResult: result, selectedRegions: ["IL", "MA"], citiesByRegion };
      const view = renderInLanguage(<ExportPage {...props(selected)} />);
      await userEvent.selectOptions(selects()[0], "by_city");
      expect((box() as HTMLInputElement).checked).toBe(citiesByRegion);
      expect(actionCells()).toEqual(cells);
      expect(plannedFiles()).toEqual(files);
      view.switchLanguage("en");
      expect(screen.getByRole("checkbox", { name: "Keep same-named cities of different regions apart" })).toBeInTheDocument();
    });
  });

  it("lists xlsx without letting it be chosen", () => {
    renderInLanguage(<ExportPage {...props({ processResult: makeResult([regionStat("CA", 1)]) })} />);
    const xlsx = within(selects()[1]).getByRole("option", { name: "XLSX（即将支持）" }) as HTMLOptionElement;
    expect(xlsx.disabled).toBe(true);
    expect([...selects()[0].options].map((o) => o.textContent)).toEqual([
      "按勾选地区分别导出",
      "勾选地区合并导出",
      "按城市分类导出",
      "按运营商分类导出",
      "导出完整结果",
    ]);
  });

  it.each([
    { name: "blocked", parts: { coreBlocked: true }, zh: "需要更新后才能导出", en: "Update required before export", disabled: true },
    { name: "exporting", parts: { exporting: true }, zh: "正在导出...", en: "Exporting...", disabled: true },
    { name: "idle", parts: {}, zh: "导出所选文件", en: "Export Selected Files", disabled: false },
  ])("export button when $name", async ({ parts, zh, en, disabled }) => {
    const p = props({ processResult: makeResult([regionStat("CA", 1)]), selectedRegions: ["CA"], ...parts });
    const view = renderInLanguage(<ExportPage {...p} />);
    expect(exportButton()).toHaveTextContent(zh);
    expect(exportButton().disabled).toBe(disabled);
    await userEvent.click(exportButton());
    expect(p.onExport).toHaveBeenCalledTimes(disabled ? 0 : 1);
    view.switchLanguage("en");
    expect(exportButton()).toHaveTextContent(en);
  });

  it("shows shares to one decimal and counts with separators", () => {
    const result = makeResult([regionStat("CA", 1), regionStat("NY", 2)]);
    const big = makeResult([regionStat("TX", 1234567), regionStat("无效", 1)]);
    const view = renderInLanguage(<ExportPage {...props({ processResult: result })} />);
    const cells = () => [...document.querySelectorAll(".export-region-table tbody tr")].map((r) => [...r.querySelectorAll("td")].slice(1).map((td) => td.textContent));
    expect(cells()).toEqual([
      ["CA（加利福尼亚）", "1", "33.3%"],
      ["NY（纽约）", "2", "66.7%"],
    ]);
    view.rerenderPage(<ExportPage {...props({ processResult: big })} />);
    expect(cells()).toEqual([
      ["TX（德克萨斯）", "1,234,567", "100.0%"],
      ["无效（无效）", "1", "0.0%"],
    ]);
  });

  it("shows every region at once, with no show-more button, and reports ticks with the code", async () => {
    const p = props({ processResult: makeResult(STATES.slice(0, 23).map((code) => regionStat(code, 1))), selectedRegions: ["AK"] });
    renderInLanguage(<ExportPage {...p} />);
    const table = document.querySelector<HTMLElement>(".export-region-table")!;
    const footerText = () => table.querySelector(".progressive-footer")!.textContent;
    expect(footerText()).toBe("已显示 23 / 23 个地区已显示全部");
    expect(document.querySelector(".panel-title-row .soft-tag")).toHaveTextContent("已显示 23 / 23 个地区");
    expect(within(table).queryByRole("button", { name: "显示更多地区" })).toBeNull();
    const boxes = within(table).getAllByRole("checkbox") as HTMLInputElement[];
    expect(boxes.filter((b) => b.checked).map((b) => b.getAttribute("aria-label"))).toEqual(["AK（阿拉斯加）"]);
    await userEvent.click(boxes[22]);
    expect(p.onRegionToggle).toHaveBeenCalledWith(STATES[22]);
  });

  it("shows the folder, the compact stages, the messages and the written files", async () => {
    const p = props({
      processResult: makeResult([regionStat("CA", 1)]),
      outputDir: "/home/user/exports",
      exportStages: [
        { id: "select_dir", label: "选择目录", status: "完成" },
        { id: "export", label: "导出中", status: "失败" },
        { id: "export_done", label: "已生成文件", status: "等待" },
      ],
      exportMessage: "导出完成：1 行，2 个文件。",
      exportError: "导出目录无法创建",
      exportedFiles: ["/home/user/exports/b.txt", "/home/user/exports/a.txt"],
    });
    const view = renderInLanguage(<ExportPage {...p} />);
    expect(document.querySelector(".export-action-panel .path-text")).toHaveTextContent("/home/user/exports");
    await userEvent.click(screen.getByRole("button", { name: "选择目录" }));
    expect(p.onSelectOutputDirectory).toHaveBeenCalledTimes(1);
    expect(document.querySelector(".workflow-progress")).toHaveClass("compact-progress");
    expect([...document.querySelectorAll(".progress-step")].map((s) => s.textContent)).toEqual(["1选择目录完成", "2导出中失败", "3已生成文件等待"]);
    expect(document.querySelector(".export-action-bottom .success-text")).toHaveTextContent("导出完成：1 行，2 个文件。");
    expect(document.querySelector(".export-action-bottom .error-text")).toHaveTextContent("导出目录无法创建");
    const written = screen.getByRole("heading", { name: "已生成文件" }).closest("section")!;
    expect([...written.querySelectorAll("li")].map((li) => li.textContent)).toEqual(p.exportedFiles);
    view.switchLanguage("en");
    expect([...document.querySelectorAll(".progress-step")].map((s) => s.textContent)).toEqual(["1Select folderDone", "2ExportingFailed", "3Files readyWaiting"]);
    view.rerenderPage(<ExportPage {...p} outputDir="" exportedFiles={[]} />);
    expect(document.querySelector(".export-action-panel .path-text")).toHaveTextContent("No output folder selected");
    expect(screen.queryByRole("heading", { name: "Generated Files" })).toBeNull();
  });

  it("draws only the written paths in view, however many, and reaches each by scrolling", () => {
    const files = Array.from({ length: 7030 }, (_, i) => `/home/user/exports/quorvel_20261215_City ${String(i).padStart(4, "0")}.txt`);
    const view = renderInLanguage(<ExportPage {...props({ processResult: makeResult([regionStat("CA", 1)]), exportedFiles: files })} />);
    const panel = screen.getByRole("heading", { name: "已生成文件" }).closest("section")!;
    expect(within(panel).getByText("7,030 个文件")).toBeInTheDocument();
    const shown = () => [...panel.querySelectorAll("li")].map((li) => li.textContent);
    expect(shown().length).toBeLessThan(40);
    expect(shown().slice(0, 3)).toEqual(files.slice(0, 3));
    const box = panel.querySelector<HTMLElement>(".file-window")!;
    // The box is as tall as all the lines together, so its scroll bar reaches every one.
    expect(box.firstElementChild).toHaveStyle({ height: `${7030 * FILE_ROW_STRIDE}px` });
    for (const index of [3500, 7029]) {
      box.scrollTop = index * FILE_ROW_STRIDE;
      fireEvent.scroll(box);
      expect(shown()).toContain(files[index]);
      expect(shown().length).toBeLessThan(40);
    }
    expect(shown().at(-1)).toBe(files[7029]);
    view.switchLanguage("en");
    expect(within(panel).getByText("7,030 files")).toBeInTheDocument();
  });

  describe("after an export", () => {
    const written = () => screen.getByRole("heading", { name: /已生成文件|Generated Files/ }).closest("section")!;
    const lines = () => [...written().querySelectorAll("li")].map((li) => [li.querySelector(".file-path")?.textContent, li.querySelector(".file-rows")?.textContent]);

    it("shows each file's rows beside its path, with separators and the English singular", () => {
      const p = props({
        processResult: makeResult([regionStat("CA", 1)]),
        exportedFiles: ["/out/a.txt", "/out/b.txt", "/out/c.txt"],
        exportedFileRows: [1, 20301, 0],
      });
      const view = renderInLanguage(<ExportPage {...p} />);
      expect(lines()).toEqual([
        ["/out/a.txt", "1 行"],
        ["/out/b.txt", "20,301 行"],
        ["/out/c.txt", "0 行"],
      ]);
      view.switchLanguage("en");
      expect(lines()).toEqual([
        ["/out/a.txt", "1 row"],
        ["/out/b.txt", "20,301 rows"],
        ["/out/c.txt", "0 rows"],
      ]);
    });

    it.each([
      { when: "files written and a shell that can open folders", exportedFiles: ["/out/a.txt"], canOpenExportFolder: true, offered: true },
      { when: "a shell without the operation", exportedFiles: ["/out/a.txt"], canOpenExportFolder: false, offered: false },
      { when: "no export yet", exportedFiles: [], canOpenExportFolder: true, offered: false },
    ])("with $when the folder button is offered: $offered", async ({ exportedFiles, canOpenExportFolder, offered }) => {
      const p = props({ processResult: makeResult([regionStat("CA", 1)]), exportedFiles, canOpenExportFolder });
      renderInLanguage(<ExportPage {...p} />);
      const button = screen.queryByRole("button", { name: "打开文件夹" });
      expect(button !== null).toBe(offered);
      if (button) {
        await userEvent.click(button);
        expect(p.onOpenExportFolder).toHaveBeenCalledTimes(1);
        expect(vi.mocked(p.onOpenExportFolder).mock.calls[0]).toEqual([]);
      }
    });
  });

  it("returns to merged and txt when shown anew, keeping the root's selection and folder", async () => {
    const p = props({ processResult: makeResult([regionStat("CA", 1)]), selectedRegions: ["CA"], outputDir: "/out" });
    const view = renderInLanguage(<ExportPage {...p} />);
    await userEvent.selectOptions(selects()[0], "by_carrier");
    await userEvent.selectOptions(selects()[1], "csv");
    view.rerenderPage(<div />);
    view.rerenderPage(<ExportPage {...p} />);
    expect(selects().map((s) => s.value)).toEqual(["merged", "txt"]);
    expect(screen.getByRole("checkbox", { name: "CA（加利福尼亚）" })).toBeChecked();
    expect(document.querySelector(".export-action-panel .path-text")).toHaveTextContent("/out");
  });

  describe("the original columns box", () => {
    const box = (name = "附带原始列") => screen.getByRole("checkbox", { name }) as HTMLInputElement;
    const reasonOf = (input: HTMLInputElement) =>
      document.getElementById(input.getAttribute("aria-describedby") ?? "")?.textContent ?? null;
    const carryLine = () => document.querySelector(".export-action-panel .carries-columns")?.textContent ?? null;

    it.each([
      {
        name: "a CSV export of a run that kept them: enabled, as stored",
        kept: true, format: "csv", stored: true, enabled: true, checked: true, reason: null, reasonEn: null,
        carries: "文件附带输入文件的原始列", carriesEn: "The files carry the input file's own columns",
      },
      {
        name: "a CSV export, not ticked: enabled, no line in the plan",
        kept: true, format: "csv", stored: false, enabled: true, checked: false, reason: null, reasonEn: null,
        carries: null, carriesEn: null,
      },
      {
        name: "TXT, the page's first format: disabled and unticked though stored on",
        kept: true, format: "txt", stored: true, enabled: false, checked: false,
        reason: "仅 CSV 文件附带原始列", reasonEn: "Only CSV files carry the original columns", carries: null, carriesEn: null,
      },
      {
        name: "a run that did not keep them: disabled, saying so, also for CSV",
        kept: false, format: "csv", stored: true, enabled: false, checked: false,
        reason: "处理时未保留原始列", reasonEn: "The run did not keep the original columns", carries: null, carriesEn: null,
      },
      {
        name: "a run that did not keep them, with TXT: the run is the reason",
        kept: false, format: "txt", stored: false, enabled: false, checked: false,
        reason: "处理时未保留原始列", reasonEn: "The run did not keep the original columns", carries: null, carriesEn: null,
      },
    ])("$name", async ({ kept, format, stored, enabled, checked, reason, reasonEn, carries, carriesEn }) => {
      const p = props({
        processResult: makeResult([regionStat("CA", 2)]),
        selectedRegions: ["CA"],
        originalColumnsKept: kept,
        includeOriginalColumns: stored,
      });
      const view = renderInLanguage(<ExportPage {...p} />);
      if (format !== "txt") await userEvent.selectOptions(selects()[1], format);
      expect(box().disabled).toBe(!enabled);
      expect(box().checked).toBe(checked);
      expect(reasonOf(box())).toBe(reason);
      expect(carryLine()).toBe(carries);
      view.switchLanguage("en");
      const en = box("Include the original columns");
      expect(reasonOf(en)).toBe(reasonEn);
      expect(carryLine()).toBe(carriesEn);
      await userEvent.click(en);
      expect(p.onIncludeOriginalColumnsChange).toHaveBeenCalledTimes(enabled ? 1 : 0);
      if (enabled) expect(p.onIncludeOriginalColumnsChange).toHaveBeenCalledWith(!stored);
    });

    it("follows the format: enabled by CSV, disabled again by TXT", async () => {
      const p = props({ processResult: makeResult([regionStat("CA", 2)]), includeOriginalColumns: true });
      renderInLanguage(<ExportPage {...p} />);
      expect(box()).toBeDisabled();
      await userEvent.selectOptions(selects()[1], "csv");
      expect(box()).toBeEnabled();
      expect(box()).toBeChecked();
      await userEvent.selectOptions(selects()[1], "txt");
      expect(box()).toBeDisabled();
      expect(box()).not.toBeChecked();
      expect(carryLine()).toBeNull();
    });
  });

  describe("time zones", () => {
    const zoned = makeResult([regionStat("NY", 6), regionStat("IL", 4), regionStat("未识别", 2)], {
      time_zone_stats: [
        { zone: "America/New_York", rows: 6, share: 0.5 },
        { zone: "America/Chicago", rows: 4, share: 0.33 },
        { zone: "", rows: 2, share: 0.17 },
      ],
      time_zone_region_stats: [
        groupStat("NY", "America/New_York", 6),
        groupStat("IL", "America/Chicago", 4),
        groupStat("未识别", "", 2),
      ],
    });
    const zoneBox = (name = "附带时区") => screen.queryByRole("checkbox", { name }) as HTMLInputElement | null;
    const modeNames = () => [...selects()[0].options].map((o) => o.textContent);

    it.each([
      ["an older shell's answer", makeResult([regionStat("NY", 6)])],
      ["a run whose rows all lack a zone", makeResult([regionStat("未识别", 2)], { time_zone_stats: [{ zone: "", rows: 2, share: 1 }] })],
    ])("%s offers neither the by-zone mode nor the time zone box", (_name, result) => {
      renderInLanguage(<ExportPage {...props({ processResult: result, includeTimeZone: true })} />);
      expect(modeNames()).not.toContain("按时区导出");
      expect(zoneBox()).toBeNull();
    });

    it("plans one file per zone of the selected regions and exports by zone", async () => {
      const p = props({ processResult: zoned, selectedRegions: ["NY", "IL", "未识别"] });
      const view = renderInLanguage(<ExportPage {...p} />);
      expect(modeNames()).toEqual(["按勾选地区分别导出", "勾选地区合并导出", "按城市分类导出", "按运营商分类导出", "按时区导出", "导出完整结果"]);
      await userEvent.selectOptions(selects()[0], "by_time_zone");
      expect(actionCells()).toEqual(["3 个地区", "12 行", "3 个文件"]);
      expect(plannedFiles()).toEqual([
        `quorvel_${today}_时区_未知时区.txt`,
        `quorvel_${today}_时区_美国东部时间（纽约）.txt`,
        `quorvel_${today}_时区_美国中部时间（芝加哥）.txt`,
      ]);
      await userEvent.click(exportButton());
      expect(p.onExport).toHaveBeenCalledWith({ mode: "by_time_zone", format: "txt" });
      view.switchLanguage("en");
      expect(within(selects()[0]).getByRole("option", { name: "By time zone" })).toBeInTheDocument();

      // The next run has no zones: the page falls back to merged rather than a mode it no longer offers.
      view.rerenderPage(<ExportPage {...p} processResult={makeResult([regionStat("NY", 6)])} />);
      expect(selects()[0].value).toBe("merged");
      await userEvent.click(exportButton());
      expect(p.onExport).toHaveBeenLastCalledWith({ mode: "merged", format: "txt" });
    });

    it.each([
      { format: "txt", stored: true, enabled: false, checked: false, reason: "仅 CSV 文件附带时区", reasonEn: "Only CSV files carry the time zone", carries: false },
      { format: "csv", stored: true, enabled: true, checked: true, reason: null, reasonEn: null, carries: true },
      { format: "csv", stored: false, enabled: true, checked: false, reason: null, reasonEn: null, carries: false },
    ])("the time zone box with $format, stored $stored", async ({ format, stored, enabled, checked, reason, reasonEn, carries }) => {
      const p = props({ processResult: zoned, selectedRegions: ["NY"], includeTimeZone: stored, originalColumnsKept: false });
      const view = renderInLanguage(<ExportPage {...p} />);
      if (format !== "txt") await userEvent.selectOptions(selects()[1], format);
      const box = zoneBox()!;
      expect(box.disabled).toBe(!enabled);
      expect(box.checked).toBe(checked);
      expect(document.getElementById(box.getAttribute("aria-describedby") ?? "")?.textContent ?? null).toBe(reason);
      const lines = () => [...document.querySelectorAll(".export-action-panel .carries-columns")].map((line) => line.textContent);
      expect(lines()).toEqual(carries ? ["文件附带时区列"] : []);
      view.switchLanguage("en");
      const en = zoneBox("Include the time zone")!;
      expect(document.getElementById(en.getAttribute("aria-describedby") ?? "")?.textContent ?? null).toBe(reasonEn);
      expect(lines()).toEqual(carries ? ["The files carry a time zone column"] : []);
      await userEvent.click(en);
      expect(p.onIncludeTimeZoneChange).toHaveBeenCalledTimes(enabled ? 1 : 0);
      if (enabled) expect(p.onIncludeTimeZoneChange).toHaveBeenCalledWith(!stored);
      // The original columns box is its own: ticking this one never reports that one.
      expect(p.onIncludeOriginalColumnsChange).not.toHaveBeenCalled();
    });
  });

  it("stays quick with 60 regions, 30,000 cities and 5,000 carriers, planning again only when its inputs change", async () => {
    const codes = Array.from({ length: 60 }, (_, i) => STATES[i] ?? `Z${i}`);
    const regions = codes.map((code) => regionStat(code, 1000));
    const city_stats: GroupStat[] = Array.from({ length: 30000 }, (_, i) => {
      const region = codes[i % 60];
      const name = `City ${String(Math.floor(i / 2)).padStart(5, "0")}`; // each name in two states
      return { region, code: `${region}_${name}`, name, rows: 2 };
    });
    const carrier_stats: GroupStat[] = Array.from({ length: 5000 }, (_, i) => {
      const region = codes[i % 60];
      const name = `Carrier ${i % 700}`;
      return { region, code: `${region}_${name}`, name, rows: 12 };
    });
    const result = makeResult(regions, { city_stats, carrier_stats });
    let selected = [...codes];
    const onRegionToggle = vi.fn((code: string) => {
      selected = selected.includes(code) ? selected.filter((c) => c !== code) : [...selected, code];
    });
    const page = (parts: Partial<ExportPageProps> = {}) => (
      <ExportPage {...props({ processResult: result, selectedRegions: selected, onRegionToggle, ...parts })} />
    );
    const planFor = vi.mocked(plans.exportPlanFor);
    planFor.mockClear();
    const view = renderInLanguage(page());
    await userEvent.selectOptions(selects()[0], "by_city");
    expect(actionCells()).toEqual(["60 个地区", "60,000 行", "15,000 个文件"]);

    const started = performance.now();
    await userEvent.click(screen.getByRole("checkbox", { name: "AL（阿拉巴马）" }));
    view.rerenderPage(page());
    const toggled = performance.now() - started;
    expect(onRegionToggle).toHaveBeenCalledWith("AL");
    expect(actionCells()).toEqual(["59 个地区", "59,000 行", "15,000 个文件"]);
    expect(screen.getByRole("checkbox", { name: "AL（阿拉巴马）" })).not.toBeChecked();

    await userEvent.selectOptions(selects()[0], "by_carrier");
    const carrierRows = carrier_stats.filter((c) => c.region !== "AL").reduce((sum, c) => sum + c.rows, 0);
    expect(carrierRows).toBe(58992);
    expect(actionCells()).toEqual(["59 个地区", "58,992 行", "700 个文件"]);

    // Changes that are no input of the plan do not work it out again.
    const calls = planFor.mock.calls.length;
    view.rerenderPage(page({ exportMessage: "导出完成：1 行，1 个文件。", exporting: true }));
    fireEvent.scroll(document);
    expect(planFor.mock.calls.length).toBe(calls);
    console.info(`export page, 60 regions / 30,000 cities / 5,000 carriers: tick and redraw took ${toggled.toFixed(0)} ms`);
  });
});

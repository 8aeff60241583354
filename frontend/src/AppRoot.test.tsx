import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "./bridge/errors";
import { PREVIEW_MESSAGE } from "./bridge/client";
import {
  CALLING_HOURS_KEY,
  CITIES_BY_REGION_KEY,
  IMPORT_LOGS_KEY,
  INCLUDE_ORIGINAL_COLUMNS_KEY,
  INCLUDE_TIME_ZONE_KEY,
  LANGUAGE_KEY,
  SERVICE_URL_KEY,
  THEME_KEY,
} from "./storage/keys";
import { DEFAULT_SERVICE_BASE_URL } from "./storage/settings";
import {
  deferred,
  installBridge,
  invoke,
  pages,
  region,
  renderApp,
  resetPages,
  result,
  shown,
} from "./test/appHarness";
import type { ExportResponse, ProcessResponse, StageItem, VersionInfo } from "./types";

vi.mock("./pages/NewProcessPage", () => import("./test/pageDoubles"));
vi.mock("./pages/ResultsPage", () => import("./test/pageDoubles"));
vi.mock("./pages/ExportPage", () => import("./test/pageDoubles"));
vi.mock("./pages/ImportLogPage", () => import("./test/pageDoubles"));
vi.mock("./pages/SettingsPage", () => import("./test/pageDoubles"));

const update = vi.hoisted(() => ({ checkVersion: vi.fn(), baseUrls: [] as string[] }));
vi.mock("./update/UpdateServiceClient", () => ({
  UpdateServiceClient: class {
    constructor(baseUrl: string) {
      update.baseUrls.push(baseUrl);
    }
    checkVersion = update.checkVersion;
  },
}));

const statuses = (stages: StageItem[]) => stages.map((stage) => stage.status);
const storedLogs = () => JSON.parse(window.localStorage.getItem(IMPORT_LOGS_KEY) ?? "null");
const options = { numberColumn: "auto", deduplicate: true, keepOriginalColumns: false } as const;
const current: VersionInfo = { latest_version: "v1.0.3", minimum_version: "v1.0.0", must_update: false, download_url: "" };

function goTo(label: string) {
  fireEvent.click(screen.getByRole("button", { name: label }));
}

/** Chooses a file by the dialog and runs it to its answer. */
async function runOnce(answer: ProcessResponse, path = "C:\\lists\\numbers.csv", keepOriginalColumns = false) {
  const app = window.tessaly?.App;
  if (!app?.SelectInputFile || !app.ProcessNumbers) throw new Error("install the fake bridge first");
  vi.mocked(app.SelectInputFile).mockResolvedValueOnce(path);
  vi.mocked(app.ProcessNumbers).mockResolvedValueOnce(answer);
  await invoke(() => shown("new").onSelectInputFile());
  await invoke(() => shown("new").onStartProcess({ ...options, keepOriginalColumns }));
}

beforeEach(() => {
  resetPages();
  update.checkVersion.mockReset().mockResolvedValue(current);
  update.baseUrls.length = 0;
});

afterEach(() => {
  delete window.tessaly;
  vi.useRealTimers();
});

describe("the reference data's date", () => {
  const statusDate = () => document.querySelector(".status-pill.ok")?.textContent;

  it("shows the backend's date from the start everywhere, not the update service's, and a run's after it", async () => {
    update.checkVersion.mockResolvedValue({ ...current, database_date: "2026-09-09" });
    const { bridge } = installBridge();
    const info = deferred<{ database_date: string; entries: number }>();
    bridge.App.GetDatabaseInfo.mockReturnValueOnce(info.promise);
    renderApp();
    await waitFor(() => expect(update.checkVersion).toHaveBeenCalledTimes(1));
    expect(statusDate()).toBe("API接口数据库: …");
    await act(async () => info.resolve({ database_date: "2026-05-10", entries: 310368 }));
    expect(bridge.App.GetDatabaseInfo).toHaveBeenCalledTimes(1);
    expect(statusDate()).toBe("API接口数据库: 2026-05-10");
    goTo("设置更新");
    expect(shown("settings").databaseDate).toBe("2026-05-10");
    fireEvent.click(screen.getByRole("button", { name: "帮助中心" }));
    expect(within(screen.getByRole("dialog", { name: "帮助中心" })).getByText(/^号码段数据截至 2026-05-10。/)).toBeInTheDocument();

    bridge.App.SelectInputFile.mockResolvedValueOnce("/lists/numbers.csv");
    bridge.App.ProcessNumbers.mockResolvedValueOnce(result({ database_date: "2026-06-01" }));
    goTo("新建处理");
    await invoke(() => shown("new").onSelectInputFile());
    await invoke(() => shown("new").onStartProcess(options));
    await waitFor(() => expect(statusDate()).toBe("API接口数据库: 2026-06-01"));
  });

  it.each<[string, () => void]>([
    ["in a browser, without the bridge", () => undefined],
    ["with a shell that lacks the operation", () => {
      const { bridge } = installBridge();
      delete (bridge.App as { GetDatabaseInfo?: unknown }).GetDatabaseInfo;
    }],
    ["when the table cannot be read", () => {
      installBridge().bridge.App.GetDatabaseInfo.mockRejectedValueOnce(new Error("EOF"));
    }],
    ["when the backend gives no date", () => {
      installBridge().bridge.App.GetDatabaseInfo.mockResolvedValueOnce({ database_date: "", entries: 6 });
    }],
  ])("%s shows the stand-in date", async (_name, setUp) => {
    update.checkVersion.mockResolvedValue({ ...current, database_date: "2026-09-09" });
    setUp();
    renderApp();
    await waitFor(() => expect(statusDate()).toBe("API接口数据库: 2026-07-20"));
  });
});

describe("start-up", () => {
  it("reads and repairs the stored state, and asks the update service once", async () => {
    const store = window.localStorage;
    store.setItem(THEME_KEY, "dark");
    store.setItem(SERVICE_URL_KEY, "http://localhost:9000");
    store.setItem("quorvel-process-result", "{}");
    store.setItem("quorvel-selected-regions", "[\"CA\"]");
    store.setItem(IMPORT_LOGS_KEY, "{");
    renderApp();
    await waitFor(() => expect(update.checkVersion).toHaveBeenCalledTimes(1));
    expect(document.documentElement).toHaveAttribute("data-theme", "business-blue");
    expect(store.getItem(THEME_KEY)).toBe("business-blue");
    expect(store.getItem(SERVICE_URL_KEY)).toBe(DEFAULT_SERVICE_BASE_URL);
    expect(update.baseUrls).toContain(DEFAULT_SERVICE_BASE_URL);
    expect(store.getItem("quorvel-process-result")).toBeNull();
    expect(store.getItem("quorvel-selected-regions")).toBeNull();
    expect(store.getItem(IMPORT_LOGS_KEY)).toBe("[]");
    expect(document.title).toBe("Tessaly");
    expect(shown("new").inputPath).toBe("");
  });

  it("shows a failed start-up check as an error toast, as text", async () => {
    update.checkVersion.mockRejectedValueOnce(new ApiError("SERVER_DOWN", "<img src=x onerror=alert(1)>维护中", 503));
    const { container } = renderApp();
    const toast = await screen.findByRole("alert");
    expect(toast).toHaveClass("app-toast", "error");
    expect(toast).toHaveTextContent("<img src=x onerror=alert(1)>维护中");
    expect(container.querySelector("img[src=x]")).toBeNull();
    expect(screen.getByText(/当前版本: v1\.0\.0/)).toBeInTheDocument();
  });

  it("a demanded update blocks runs and shows the banner", async () => {
    update.checkVersion.mockResolvedValueOnce({ ...current, must_update: true });
    installBridge();
    renderApp();
    expect(await screen.findByText("当前版本需要更新")).toBeInTheDocument();
    expect(shown("new").coreBlocked).toBe(true);
    await invoke(() => shown("new").onStartProcess(options));
    expect(shown("new").processError).toBe("当前版本需要更新后才能开始识别。");
    expect(window.tessaly?.App?.ProcessNumbers).not.toHaveBeenCalled();
  });
});

describe("processing run", () => {
  it("steps the stages, sends the request and takes the answer", async () => {
    const { bridge } = installBridge();
    window.localStorage.setItem(
      IMPORT_LOGS_KEY,
      JSON.stringify(Array.from({ length: 35 }, (_, i) => ({ id: `o${i}`, fileName: `old${i}.csv` }))),
    );
    renderApp();
    await waitFor(() => expect(update.checkVersion).toHaveBeenCalled());
    expect(shown("new").processStages).toHaveLength(5);

    bridge.App.SelectInputFile.mockResolvedValueOnce("C:\\lists\\numbers.csv");
    await invoke(() => shown("new").onSelectInputFile());
    expect(shown("new").inputPath).toBe("C:\\lists\\numbers.csv");
    expect(statuses(shown("new").processStages)).toEqual(["完成", "等待", "等待", "等待", "等待"]);

    let stagesAtCall: string[] = [];
    bridge.App.ProcessNumbers.mockImplementationOnce(async () => {
      stagesAtCall = statuses(shown("new").processStages);
      return result();
    });
    const seen: string[] = [];
    pages.history.length = 0;
    // Started inside act, then left to run outside it, so that every step renders.
    let run: Promise<void> | undefined;
    act(() => {
      run = shown("new").onStartProcess({ numberColumn: "phone", deduplicate: false, keepOriginalColumns: true }) as unknown as Promise<void>;
    });
    await waitFor(() => expect(pages.shown).toBe("results"));
    await invoke(() => run);
    for (const entry of pages.history) {
      const line = entry.new && statuses(entry.new.processStages).join(",");
      if (line && seen[seen.length - 1] !== line) seen.push(line);
    }

    expect(bridge.App.ProcessNumbers).toHaveBeenCalledWith({
      input_path: "C:\\lists\\numbers.csv",
      number_column: "phone",
      deduplicate: false,
      keep_original_columns: true,
    });
    expect(stagesAtCall).toEqual(["完成", "完成", "处理中", "等待", "等待"]);
    expect(seen).toEqual([
      "处理中,等待,等待,等待,等待",
      "完成,处理中,等待,等待,等待",
      "完成,完成,处理中,等待,等待",
      "完成,完成,完成,处理中,等待",
    ]);

    // The results page, with every region that has rows chosen, in region order.
    const results = shown("results");
    expect(results.processResult?.database_date).toBe("2026-08-01");
    expect(results.selectedRegions).toEqual(["CA", "NY", "未识别", "无效"]);
    expect(screen.getByText(/API接口数据库: 2026-08-01/)).toBeInTheDocument();

    const logs = storedLogs();
    expect(logs).toHaveLength(20);
    expect(logs[0]).toMatchObject({ fileName: "numbers.csv", total: 12, success: 7, unknown: 3, invalid: 2, exportStatus: "未导出" });
    expect(logs[0].importedAt).toMatch(/^\d{4}\/\d{2}\/\d{2} \d{2}:\d{2}:\d{2}$/);
    expect(logs[1].id).toBe("o0");

    goTo("新建处理");
    expect(shown("new").processMessage).toBe("识别完成：成功 7 条，未识别 3 条，无效 2 条。");
    expect(statuses(shown("new").processStages)).toEqual(["完成", "完成", "完成", "完成", "完成"]);
    expect(shown("new").processing).toBe(false);
  });

  it("a failure at match marks it failed and keeps the earlier result", async () => {
    const { bridge } = installBridge();
    renderApp();
    await runOnce(result());
    const first = shown("results").processResult;
    goTo("新建处理");
    act(() => screen.getByRole("button", { name: "English" }).click());

    bridge.App.SelectInputFile.mockResolvedValueOnce("C:\\lists\\book.xlsx");
    await invoke(() => shown("new").onSelectInputFile());
    bridge.App.ProcessNumbers.mockRejectedValueOnce(new Error("XLSX 导入将在下一版支持，请先使用 TXT 或 CSV"));
    await invoke(() => shown("new").onStartProcess(options));

    const page = shown("new");
    expect(page.processError).toBe("XLSX 导入将在下一版支持，请先使用 TXT 或 CSV");
    expect(statuses(page.processStages)).toEqual(["完成", "完成", "失败", "等待", "等待"]);
    expect(page.processing).toBe(false);
    expect(page.processMessage).toBe("");
    expect(storedLogs()).toHaveLength(1);
    goTo("Results");
    expect(shown("results").processResult).toBe(first);
  });

  it.each([
    ["zh-CN", "请先选择 TXT 或 CSV 号码文件。"],
    ["en", "Choose a TXT or CSV number file first."],
  ])("without a file, in %s, asks for one and leaves the stages", async (language, message) => {
    window.localStorage.setItem(LANGUAGE_KEY, language);
    const { bridge } = installBridge();
    renderApp();
    await invoke(() => shown("new").onStartProcess(options));
    expect(shown("new").processError).toBe(message);
    expect(statuses(shown("new").processStages)).toEqual(["等待", "等待", "等待", "等待", "等待"]);
    expect(bridge.App.ProcessNumbers).not.toHaveBeenCalled();
  });

  it("an answer with rows only for unmatched and invalid numbers chooses just those", async () => {
    installBridge();
    renderApp();
    await runOnce(result({ region_stats: [region("CA", 0), region("未识别", 4), region("无效", 1)] }));
    expect(shown("results").selectedRegions).toEqual(["未识别", "无效"]);
  });
});

describe("file drops", () => {
  it("takes the first accepted file of several, from any page", async () => {
    const shell = installBridge();
    renderApp();
    await waitFor(() => expect(shell.bridge.onFileDrop).toHaveBeenCalledWith(expect.any(Function), true));
    goTo("导出中心");
    expect(shell.drop(["C:\\a\\notes.docx", "C:\\a\\old.xls", "C:\\a\\Second.CSV ", "C:\\a\\third.txt"])).toBe(true);
    expect(pages.shown).toBe("new");
    expect(shown("new").inputPath).toBe("C:\\a\\Second.CSV ");
    expect(shown("new").processError).toBe("");
    expect(statuses(shown("new").processStages)).toEqual(["完成", "等待", "等待", "等待", "等待"]);
  });

  it("refuses drops without an accepted file and keeps the chosen one", async () => {
    const shell = installBridge();
    renderApp();
    await waitFor(() => expect(shell.bridge.onFileDrop).toHaveBeenCalled());
    shell.drop(["/home/li/list.txt"]);
    shell.drop(["/home/li/a.xls", "/home/li/b.docx"]);
    expect(shown("new").processError).toBe("请拖入 TXT 或 CSV 号码文件。");
    expect(shown("new").inputPath).toBe("/home/li/list.txt");

    // A change of language subscribes anew, and the new handler speaks it.
    act(() => screen.getByRole("button", { name: "English" }).click());
    expect(shell.bridge.offFileDrop).toHaveBeenCalled();
    shell.drop(["/home/li/a.pdf"]);
    expect(shown("new").processError).toBe("Drop a TXT or CSV number file.");
  });

  it("a drop during a run changes the shown path; the run answers for its own file", async () => {
    const shell = installBridge();
    const answer = deferred<ProcessResponse>();
    shell.bridge.App.ProcessNumbers.mockReturnValueOnce(answer.promise);
    shell.bridge.App.SelectInputFile.mockResolvedValueOnce("/in/first.csv");
    renderApp();
    await invoke(() => shown("new").onSelectInputFile());
    let run: Promise<void> | undefined;
    act(() => {
      run = shown("new").onStartProcess(options) as unknown as Promise<void>;
    });
    await waitFor(() => expect(shell.bridge.App.ProcessNumbers).toHaveBeenCalled());
    shell.drop(["/in/second.csv"]);
    expect(shown("new").inputPath).toBe("/in/second.csv");
    await invoke(async () => {
      answer.resolve(result());
      await run;
    });
    expect(storedLogs()[0].fileName).toBe("first.csv");
    expect(shell.bridge.App.ProcessNumbers).toHaveBeenCalledWith(expect.objectContaining({ input_path: "/in/first.csv" }));
  });
});

describe("clearing", () => {
  it("clearing the current data during a run frees the start button; the run still lands", async () => {
    const { bridge } = installBridge();
    const answer = deferred<ProcessResponse>();
    bridge.App.SelectInputFile.mockResolvedValueOnce("/in/list.csv");
    bridge.App.ProcessNumbers.mockReturnValueOnce(answer.promise);
    bridge.App.ClearCurrentData.mockRejectedValueOnce(new Error("busy"));
    renderApp();
    await invoke(() => shown("new").onSelectInputFile());
    let run: Promise<void> | undefined;
    act(() => {
      run = shown("new").onStartProcess(options) as unknown as Promise<void>;
    });
    await waitFor(() => expect(bridge.App.ProcessNumbers).toHaveBeenCalled());
    expect(shown("new").processing).toBe(true);

    goTo("设置更新");
    act(() => shown("settings").onClearCurrentData());
    const dialog = screen.getByRole("dialog", { name: "清除当前数据" });
    await invoke(() => within(dialog).getByRole("button", { name: "确认清除" }).click());
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(bridge.App.ClearCurrentData).toHaveBeenCalledTimes(1);
    expect(pages.shown).toBe("settings");
    goTo("新建处理");
    expect(shown("new")).toMatchObject({ processing: false, inputPath: "", processError: "" });
    expect(statuses(shown("new").processStages)).toEqual(["等待", "等待", "等待", "等待", "等待"]);

    await invoke(async () => {
      answer.resolve(result());
      await run;
    });
    expect(pages.shown).toBe("results");
    expect(shown("results").processResult).not.toBeNull();
    expect(storedLogs()).toHaveLength(1);
  });

  it("clearing keeps the log; a later export asks for a run first", async () => {
    const { bridge } = installBridge();
    bridge.App.SelectOutputDirectory.mockResolvedValueOnce("/out");
    renderApp();
    await runOnce(result());
    act(() => shown("results").onClearCurrentData());
    await invoke(() => screen.getByRole("button", { name: "确认清除" }).click());
    expect(shown("results").processResult).toBeNull();
    expect(shown("results").selectedRegions).toEqual([]);
    expect(storedLogs()).toHaveLength(1);
    goTo("导出中心");
    await invoke(() => shown("export").onExport({ mode: "full", format: "txt" }));
    expect(shown("export").exportError).toBe("请先完成一次本地识别。");
  });

  it("clearing the log empties it and stores that at once", async () => {
    installBridge();
    renderApp();
    await runOnce(result());
    goTo("导入日志");
    expect(shown("logs").logs).toHaveLength(1);
    act(() => shown("logs").onClearLogs());
    const dialog = screen.getByRole("dialog", { name: "清空导入日志" });
    // Neither the overlay nor Escape closes a dialog.
    fireEvent.click(dialog);
    fireEvent.keyDown(dialog, { key: "Escape" });
    expect(screen.getByRole("dialog", { name: "清空导入日志" })).toBeInTheDocument();
    await invoke(() => within(dialog).getByRole("button", { name: "确认清空" }).click());
    expect(shown("logs").logs).toEqual([]);
    expect(window.localStorage.getItem(IMPORT_LOGS_KEY)).toBe("[]");
  });
});

describe("export", () => {
  it("runs its checks in order before anything is sent, then exports", async () => {
    update.checkVersion.mockResolvedValueOnce({ ...current, must_update: true });
    const { bridge } = installBridge();
    renderApp();
    await screen.findByText("当前版本需要更新");
    goTo("导出中心");
    const attempt = async (mode: "full" | "merged" | "separate", format: "txt" | "csv" | "xlsx") => {
      await invoke(() => shown("export").onExport({ mode, format }));
      return shown("export").exportError;
    };

    // Everything is wrong at first; each fix uncovers the next check.
    expect(await attempt("merged", "xlsx")).toBe("当前版本需要更新后才能导出。");
    update.checkVersion.mockResolvedValueOnce(current);
    goTo("设置更新");
    await invoke(() => shown("settings").onCheckVersion());
    goTo("导出中心");
    expect(await attempt("merged", "xlsx")).toBe("请先完成一次本地识别。");

    goTo("新建处理");
    await runOnce(result());
    goTo("导出中心");
    for (const code of ["CA", "NY", "未识别", "无效"]) await invoke(() => shown("export").onRegionToggle(code));
    expect(shown("export").selectedRegions).toEqual([]);
    expect(await attempt("merged", "xlsx")).toBe("请先选择输出目录。");

    bridge.App.SelectOutputDirectory.mockResolvedValueOnce("/out");
    await invoke(() => shown("export").onSelectOutputDirectory());
    expect(statuses(shown("export").exportStages)).toEqual(["完成", "等待", "等待"]);
    expect(await attempt("merged", "xlsx")).toBe("XLSX 导出将在下一版支持，请先选择 TXT 或 CSV。");
    expect(await attempt("merged", "csv")).toBe("请选择至少一个地区后再导出。");
    expect(await attempt("separate", "txt")).toBe("请选择至少一个地区后再导出。");
    expect(bridge.App.ExportNumbers).not.toHaveBeenCalled();
    expect(statuses(shown("export").exportStages)).toEqual(["完成", "等待", "等待"]);

    // With rows present, "full" goes ahead with nothing chosen.
    bridge.App.ExportNumbers.mockResolvedValueOnce({ files: ["/out/a.txt"], rows: 12 });
    expect(await attempt("full", "txt")).toBe("");
    expect(bridge.App.ExportNumbers).toHaveBeenLastCalledWith({ output_dir: "/out", mode: "full", format: "txt", regions: [], file_rows: true });
  });

  it("sends the ticking order, reports the files and marks the newest log entry", async () => {
    const { bridge } = installBridge();
    renderApp();
    await runOnce(result(), "/in/older.csv");
    goTo("新建处理");
    await runOnce(result(), "/in/newer.csv");
    goTo("导出中心");
    for (const code of ["CA", "NY", "未识别", "无效", "NY", "CA"]) await invoke(() => shown("export").onRegionToggle(code));
    bridge.App.SelectOutputDirectory.mockResolvedValueOnce("/out");
    await invoke(() => shown("export").onSelectOutputDirectory());

    const answer = deferred<ExportResponse>();
    bridge.App.ExportNumbers.mockReturnValueOnce(answer.promise);
    let run: Promise<void> | undefined;
    act(() => {
      run = shown("export").onExport({ mode: "separate", format: "csv" }) as unknown as Promise<void>;
    });
    await waitFor(() => expect(bridge.App.ExportNumbers).toHaveBeenCalled());
    expect(shown("export").exporting).toBe(true);
    expect(statuses(shown("export").exportStages)).toEqual(["完成", "处理中", "等待"]);
    expect(bridge.App.ExportNumbers).toHaveBeenCalledWith({
      output_dir: "/out",
      mode: "separate",
      format: "csv",
      regions: ["NY", "CA"],
      file_rows: true,
    });
    // The results page lists the same choice in region order.
    goTo("处理结果");
    expect(shown("results").selectedRegions).toEqual(["CA", "NY"]);
    goTo("导出中心");

    await invoke(async () => {
      answer.resolve({ files: ["/out/a_CA.csv", "/out/a_NY.csv"], rows: 7 });
      await run;
    });
    const page = shown("export");
    expect(page.exportMessage).toBe("导出完成：7 行，2 个文件。");
    expect(page.exportedFiles).toEqual(["/out/a_CA.csv", "/out/a_NY.csv"]);
    expect(statuses(page.exportStages)).toEqual(["完成", "完成", "完成"]);
    expect(page.exporting).toBe(false);
    expect(storedLogs().map((entry: { fileName: string; exportStatus: string }) => [entry.fileName, entry.exportStatus])).toEqual([
      ["newer.csv", "已导出"],
      ["older.csv", "未导出"],
    ]);
  });

  it("after a run with no rows at all every mode is refused, full included", async () => {
    const { bridge } = installBridge();
    renderApp();
    const empty = result({
      summary: { total_rows: 0, success: 0, unknown: 0, invalid: 0, duplicates_removed: 0, processed_rows: 0 },
      region_stats: [],
    });
    await runOnce(empty);
    expect(shown("results").selectedRegions).toEqual([]);
    goTo("导出中心");
    bridge.App.SelectOutputDirectory.mockResolvedValueOnce("/out");
    await invoke(() => shown("export").onSelectOutputDirectory());
    for (const mode of ["full", "merged", "separate", "by_city", "by_carrier"] as const) {
      await invoke(() => shown("export").onExport({ mode, format: "txt" }));
      expect(shown("export").exportError).toBe("请选择至少一个地区后再导出。");
    }
    expect(bridge.App.ExportNumbers).not.toHaveBeenCalled();
  });

  it("asks for the original columns only when ticked, for CSV, after a run that kept them, and remembers the tick", async () => {
    const { bridge } = installBridge();
    const view = renderApp();
    goTo("导出中心");
    expect(shown("export").includeOriginalColumns).toBe(false);
    expect(window.localStorage.getItem(INCLUDE_ORIGINAL_COLUMNS_KEY)).toBe("false");
    goTo("新建处理");
    await runOnce(result(), "/in/kept.csv", true);
    goTo("导出中心");
    expect(shown("export").originalColumnsKept).toBe(true);
    bridge.App.SelectOutputDirectory.mockResolvedValueOnce("/out");
    await invoke(() => shown("export").onSelectOutputDirectory());
    bridge.App.ExportNumbers.mockResolvedValue({ files: ["/out/a_CA.csv"], rows: 5 });
    const lastRequest = () => bridge.App.ExportNumbers.mock.lastCall?.[0];
    const exportAs = async (format: "txt" | "csv") => {
      await invoke(() => shown("export").onExport({ mode: "separate", format }));
      return shown("export").exportMessage;
    };

    // Not ticked: the request has exactly the keys it always had, and the rows per file asked for.
    expect(await exportAs("csv")).toBe("导出完成：5 行，1 个文件。");
    expect(Object.keys(lastRequest() ?? {})).toEqual(["output_dir", "mode", "format", "regions", "file_rows"]);

    await invoke(() => shown("export").onIncludeOriginalColumnsChange(true));
    expect(window.localStorage.getItem(INCLUDE_ORIGINAL_COLUMNS_KEY)).toBe("true");
    expect(await exportAs("csv")).toBe("导出完成：5 行，1 个文件。文件附带输入文件的原始列。");
    expect(lastRequest()).toEqual({
      output_dir: "/out",
      mode: "separate",
      format: "csv",
      regions: ["CA", "NY", "未识别", "无效"],
      file_rows: true,
      with_original_columns: true,
    });
    expect(await exportAs("txt")).toBe("导出完成：5 行，1 个文件。");
    expect(lastRequest()).not.toHaveProperty("with_original_columns");

    // A later run without the columns turns the option off for its exports, the tick stays stored.
    goTo("新建处理");
    await runOnce(result(), "/in/bare.csv", false);
    goTo("导出中心");
    expect(shown("export").originalColumnsKept).toBe(false);
    await exportAs("csv");
    expect(lastRequest()).not.toHaveProperty("with_original_columns");
    expect(window.localStorage.getItem(INCLUDE_ORIGINAL_COLUMNS_KEY)).toBe("true");

    // A restart (in English this time) finds the tick again; clearing the current data
    // forgets what the run kept.
    view.unmount();
    window.localStorage.setItem(LANGUAGE_KEY, "en");
    renderApp();
    goTo("Export Center");
    expect(shown("export").includeOriginalColumns).toBe(true);
    expect(shown("export").originalColumnsKept).toBe(false);
    goTo("New Job");
    await runOnce(result(), "/in/kept.csv", true);
    goTo("Export Center");
    bridge.App.SelectOutputDirectory.mockResolvedValueOnce("/out");
    await invoke(() => shown("export").onSelectOutputDirectory());
    expect(await exportAs("csv")).toBe("Export complete: 5 rows, 1 file. The files carry the input file's own columns.");
    expect(lastRequest()).toHaveProperty("with_original_columns", true);
    goTo("Results");
    await invoke(() => shown("results").onClearCurrentData());
    await invoke(() => screen.getByRole("button", { name: "Confirm Clear" }).click());
    expect(shown("results").processResult).toBeNull();
    goTo("Export Center");
    expect(shown("export").originalColumnsKept).toBe(false);
  });

  it("keeps same-named cities apart only in the by-city mode when ticked, and remembers the tick", async () => {
    const { bridge } = installBridge();
    const view = renderApp();
    const springfield = (region: string) => ({ region, code: `${region}_Springfield`, name: "Springfield", rows: 2 });
    await runOnce(result({ city_stats: [springfield("CA"), springfield("NY")], carrier_stats: [{ ...springfield("CA"), name: "Verizon" }] }));
    goTo("导出中心");
    expect(shown("export").citiesByRegion).toBe(false);
    expect(window.localStorage.getItem(CITIES_BY_REGION_KEY)).toBe("false");
    bridge.App.SelectOutputDirectory.mockResolvedValueOnce("/out");
    await invoke(() => shown("export").onSelectOutputDirectory());
    bridge.App.ExportNumbers.mockResolvedValue({ files: ["/out/a.txt"], rows: 5 });
    const requestFor = async (mode: "by_city" | "by_carrier") => {
      await invoke(() => shown("export").onExport({ mode, format: "txt" }));
      return bridge.App.ExportNumbers.mock.lastCall?.[0];
    };
    // Not ticked: the request is the one sent before the choice existed.
    expect(Object.keys((await requestFor("by_city")) ?? {})).toEqual(["output_dir", "mode", "format", "regions", "file_rows"]);

    await invoke(() => shown("export").onCitiesByRegionChange(true));
    expect(window.localStorage.getItem(CITIES_BY_REGION_KEY)).toBe("true");
    expect(await requestFor("by_city")).toEqual({
      output_dir: "/out",
      mode: "by_city",
      format: "txt",
      regions: ["CA", "NY", "未识别", "无效"],
      file_rows: true,
      cities_by_region: true,
    });
    expect(await requestFor("by_carrier")).not.toHaveProperty("cities_by_region");

    view.unmount();
    renderApp();
    goTo("导出中心");
    expect(shown("export").citiesByRegion).toBe(true);
  });

  it("replaces the whole selection at once, in the order given", async () => {
    const { bridge } = installBridge();
    renderApp();
    await runOnce(result());
    await invoke(() => shown("results").onSelectRegions([]));
    expect(shown("results").selectedRegions).toEqual([]);
    await invoke(() => shown("results").onSelectRegions(["NY"]));
    await invoke(() => shown("results").onRegionToggle("CA"));
    goTo("导出中心");
    expect(shown("export").selectedRegions).toEqual(["NY", "CA"]);
    bridge.App.SelectOutputDirectory.mockResolvedValueOnce("/out");
    await invoke(() => shown("export").onSelectOutputDirectory());
    bridge.App.ExportNumbers.mockResolvedValue({ files: ["/out/a.txt", "/out/b.txt"], rows: 20301 });
    await invoke(() => shown("export").onExport({ mode: "separate", format: "txt" }));
    expect(bridge.App.ExportNumbers.mock.lastCall?.[0].regions).toEqual(["NY", "CA"]);
    expect(shown("export").exportMessage).toBe("导出完成：20,301 行，2 个文件。");
  });

  it("a failed export marks the export stage failed and shows the backend text", async () => {
    const { bridge } = installBridge();
    renderApp();
    await runOnce(result());
    goTo("导出中心");
    bridge.App.SelectOutputDirectory.mockResolvedValueOnce("/out");
    await invoke(() => shown("export").onSelectOutputDirectory());
    bridge.App.ExportNumbers.mockRejectedValueOnce(new Error("创建导出目录失败"));
    await invoke(() => shown("export").onExport({ mode: "merged", format: "txt" }));
    expect(shown("export").exportError).toBe("创建导出目录失败");
    expect(statuses(shown("export").exportStages)).toEqual(["完成", "失败", "等待"]);
    expect(storedLogs()[0].exportStatus).toBe("未导出");
  });
});

describe("files the export would replace", () => {
  const names = Array.from({ length: 10 }, (_, i) => `quorvel_20270103_${i}.txt`);

  /** A run and its folder chosen, the export page on show. */
  async function readyToExport(exportCenter = "导出中心") {
    const { bridge } = installBridge();
    renderApp();
    await runOnce(result());
    goTo(exportCenter);
    bridge.App.SelectOutputDirectory.mockResolvedValueOnce("/out");
    await invoke(() => shown("export").onSelectOutputDirectory());
    return bridge;
  }

  /** Ready, and one export whose files are now in the folder. */
  async function exportedOnce() {
    const bridge = await readyToExport();
    bridge.App.ExportNumbers.mockResolvedValueOnce({ files: ["/out/a_CA.txt", "/out/a_NY.txt"], rows: 7, file_rows: [5, 2] });
    await invoke(() => shown("export").onExport({ mode: "separate", format: "txt" }));
    expect(shown("export").exportMessage).toBe("导出完成：7 行，2 个文件。");
    bridge.App.ExportNumbers.mockClear();
    return bridge;
  }

  /** Starts the second export; the dialog is up when it returns. */
  async function exportAgain(bridge: Awaited<ReturnType<typeof exportedOnce>>, count: number, shownNames = names) {
    bridge.App.ExistingExportFiles.mockResolvedValueOnce({ count, names: shownNames });
    let run: Promise<void> | undefined;
    act(() => {
      run = shown("export").onExport({ mode: "separate", format: "txt" }) as unknown as Promise<void>;
    });
    // A busy machine can take longer than the default second to show it.
    return { dialog: await screen.findByRole("dialog", { name: "替换已有文件" }, { timeout: 5000 }), done: () => invoke(() => run) };
  }

  it.each([
    ["the Cancel button", () => fireEvent.click(screen.getByRole("button", { name: "取消" }))],
    ["Escape", () => fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" })],
    ["the close button", () => fireEvent.click(screen.getByRole("button", { name: "替换已有文件" }))],
  ])("declined by %s: nothing is written and the page is as it was", async (_how, decline) => {
    const bridge = await exportedOnce();
    const before = shown("export");
    const logsBefore = storedLogs();
    const { dialog, done } = await exportAgain(bridge, 1234);
    expect(within(dialog).getByText("1,234 个文件已存在，将被替换。继续导出？")).toBeInTheDocument();
    expect(within(dialog).getAllByRole("listitem").map((li) => li.textContent)).toEqual([...names, "…"]);
    expect(screen.getByRole("button", { name: "取消" })).toHaveFocus();
    // The question is asked of the very request the export would send.
    expect(bridge.App.ExistingExportFiles.mock.lastCall?.[0]).toEqual({
      output_dir: "/out",
      mode: "separate",
      format: "txt",
      regions: ["CA", "NY", "未识别", "无效"],
      file_rows: true,
    });

    act(decline);
    await done();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(bridge.App.ExportNumbers).not.toHaveBeenCalled();
    const after = shown("export");
    for (const key of ["exportMessage", "exportError", "exportedFiles", "exportedFileRows", "exportStages", "exporting"] as const) {
      expect(after[key]).toEqual(before[key]);
    }
    expect(screen.queryByRole("alert")).toBeNull();
    expect(storedLogs()).toEqual(logsBefore);
  });

  it("continued: exports as always, the same request, and shows each file's rows", async () => {
    const bridge = await exportedOnce();
    const { dialog, done } = await exportAgain(bridge, 2, names.slice(0, 2));
    expect(within(dialog).getAllByRole("listitem").map((li) => li.textContent)).toEqual(names.slice(0, 2));
    bridge.App.ExportNumbers.mockResolvedValueOnce({ files: ["/out/b_CA.txt"], rows: 20301, file_rows: [20301] });
    fireEvent.click(within(dialog).getByRole("button", { name: "继续导出" }));
    await done();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(bridge.App.ExportNumbers.mock.calls).toEqual([[bridge.App.ExistingExportFiles.mock.lastCall?.[0]]]);
    expect(shown("export")).toMatchObject({
      exportMessage: "导出完成：20,301 行，1 个文件。",
      exportedFiles: ["/out/b_CA.txt"],
      exportedFileRows: [20301],
      exporting: false,
    });
    expect(statuses(shown("export").exportStages)).toEqual(["完成", "完成", "完成"]);
  });

  it.each<[string, (app: ReturnType<typeof installBridge>["bridge"]["App"]) => void]>([
    ["no file is in the way", (app) => app.ExistingExportFiles.mockResolvedValueOnce({ count: 0, names: [] })],
    ["an older shell cannot tell", (app) => delete (app as Partial<typeof app>).ExistingExportFiles],
  ])("%s: the export goes ahead without a question", async (_name, arrange) => {
    const bridge = await readyToExport();
    arrange(bridge.App);
    bridge.App.ExportNumbers.mockResolvedValueOnce({ files: ["/out/a.txt"], rows: 12 });
    await invoke(() => shown("export").onExport({ mode: "full", format: "txt" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(bridge.App.ExportNumbers).toHaveBeenCalledTimes(1);
    // An answer without the rows per file lists the files alone.
    expect(shown("export")).toMatchObject({ exportedFiles: ["/out/a.txt"], exportedFileRows: [] });
  });

  it("a failing check is shown as a failed export is, and nothing is exported", async () => {
    const bridge = await readyToExport();
    bridge.App.ExistingExportFiles.mockRejectedValueOnce(new Error("无法读取导出目录"));
    await invoke(() => shown("export").onExport({ mode: "merged", format: "txt" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(bridge.App.ExportNumbers).not.toHaveBeenCalled();
    expect(shown("export").exportError).toBe("无法读取导出目录");
    expect(statuses(shown("export").exportStages)).toEqual(["完成", "失败", "等待"]);
    expect(storedLogs()[0].exportStatus).toBe("未导出");
  });

  it("in English: the count with separators, the singular, and the two choices", async () => {
    window.localStorage.setItem(LANGUAGE_KEY, "en");
    const bridge = await readyToExport("Export Center");
    for (const [count, text] of [
      [1, "1 file already exists and will be replaced. Export anyway?"],
      [12000, "12,000 files already exist and will be replaced. Export anyway?"],
    ] as const) {
      bridge.App.ExistingExportFiles.mockResolvedValueOnce({ count, names: names.slice(0, 1) });
      let run: Promise<void> | undefined;
      act(() => {
        run = shown("export").onExport({ mode: "merged", format: "txt" }) as unknown as Promise<void>;
      });
      const dialog = await screen.findByRole("dialog", { name: "Replace existing files" });
      expect(within(dialog).getByText(text)).toBeInTheDocument();
      expect(within(dialog).getByRole("button", { name: "Cancel" })).toHaveFocus();
      expect(within(dialog).getByRole("button", { name: "Export anyway" })).toBeInTheDocument();
      fireEvent.click(within(dialog).getByRole("button", { name: "Cancel" }));
      await invoke(() => run);
    }
    expect(bridge.App.ExportNumbers).not.toHaveBeenCalled();
  });
});

describe("opening the export folder", () => {
  it("asks the shell for the last export's folder, never naming one; a failure is a toast with the backend's text", async () => {
    const { bridge } = installBridge();
    renderApp();
    goTo("导出中心");
    expect(shown("export").canOpenExportFolder).toBe(true);
    await invoke(() => shown("export").onOpenExportFolder());
    expect(bridge.App.OpenExportFolder.mock.calls).toEqual([[]]);
    expect(screen.queryByRole("alert")).toBeNull();

    bridge.App.OpenExportFolder.mockRejectedValueOnce(new Error("还没有导出过文件，没有可打开的文件夹"));
    await invoke(() => shown("export").onOpenExportFolder());
    expect(screen.getByRole("alert")).toHaveTextContent("还没有导出过文件，没有可打开的文件夹");
    expect(shown("export").exportError).toBe("");
  });

  it("is not offered by a shell without the operation", () => {
    const { bridge } = installBridge();
    delete (bridge.App as Partial<typeof bridge.App>).OpenExportFolder;
    renderApp();
    goTo("导出中心");
    expect(shown("export").canOpenExportFolder).toBe(false);
  });
});

describe("time zones", () => {
  const zoned = () =>
    result({
      time_zone_stats: [{ zone: "America/Los_Angeles", rows: 5, share: 0.5 }, { zone: "", rows: 5, share: 0.5 }],
      time_zone_region_stats: [{ region: "CA", code: "CA_America/Los_Angeles", name: "America/Los_Angeles", rows: 5 }],
    });

  it("asks for the time zone column only when ticked, for CSV, after a run with zones, and remembers the tick", async () => {
    const { bridge } = installBridge();
    const view = renderApp();
    goTo("导出中心");
    expect(shown("export").includeTimeZone).toBe(false);
    expect(window.localStorage.getItem(INCLUDE_TIME_ZONE_KEY)).toBe("false");
    goTo("新建处理");
    await runOnce(zoned());
    goTo("导出中心");
    bridge.App.SelectOutputDirectory.mockResolvedValueOnce("/out");
    await invoke(() => shown("export").onSelectOutputDirectory());
    bridge.App.ExportNumbers.mockResolvedValue({ files: ["/out/a.csv"], rows: 5 });
    const lastRequest = () => bridge.App.ExportNumbers.mock.lastCall?.[0];
    const exportAs = async (format: "txt" | "csv", mode: "by_time_zone" | "merged" = "by_time_zone") => {
      await invoke(() => shown("export").onExport({ mode, format }));
      return shown("export").exportMessage;
    };

    expect(await exportAs("csv")).toBe("导出完成：5 行，1 个文件。");
    expect(lastRequest()).toEqual({ output_dir: "/out", mode: "by_time_zone", format: "csv", regions: ["CA", "NY", "未识别", "无效"], file_rows: true });

    await invoke(() => shown("export").onIncludeTimeZoneChange(true));
    expect(window.localStorage.getItem(INCLUDE_TIME_ZONE_KEY)).toBe("true");
    expect(await exportAs("csv", "merged")).toBe("导出完成：5 行，1 个文件。文件附带时区列。");
    expect(lastRequest()).toHaveProperty("with_time_zone", true);
    await exportAs("txt");
    expect(lastRequest()).not.toHaveProperty("with_time_zone");

    // A run of a table without zones sends none, though the tick stays stored.
    goTo("新建处理");
    await runOnce(result());
    goTo("导出中心");
    await exportAs("csv", "merged");
    expect(lastRequest()).not.toHaveProperty("with_time_zone");

    view.unmount();
    renderApp();
    goTo("导出中心");
    expect(shown("export").includeTimeZone).toBe(true);
  });

  it("stores the calling hours the settings page hands on and gives them to the results page", async () => {
    const { bridge } = installBridge();
    const view = renderApp();
    expect(JSON.parse(window.localStorage.getItem(CALLING_HOURS_KEY) ?? "null")).toEqual({ start: "08:00", end: "21:00" });
    // The shell lacks the operation: the results page is told so.
    await runOnce(zoned());
    expect(shown("results").getLocalTimes).toBeUndefined();
    goTo("设置更新");
    act(() => shown("settings").onCallingHoursChange({ start: "10:00", end: "19:00" }));
    expect(JSON.parse(window.localStorage.getItem(CALLING_HOURS_KEY) ?? "null")).toEqual({ start: "10:00", end: "19:00" });
    view.unmount();

    const localTimes = { at: "2027-01-03T15:00:00Z", tzdata: "2026f", callable_rows: 5, zones: [] };
    const GetLocalTimes = vi.fn().mockResolvedValue(localTimes);
    Object.assign(bridge.App, { GetLocalTimes });
    renderApp();
    goTo("设置更新");
    expect(shown("settings").callingHours).toEqual({ start: "10:00", end: "19:00" });
    goTo("新建处理");
    await runOnce(zoned());
    const results = shown("results");
    expect(results.callingHours).toEqual({ start: "10:00", end: "19:00" });
    await expect(results.getLocalTimes?.(results.callingHours)).resolves.toEqual(localTimes);
    expect(GetLocalTimes).toHaveBeenCalledWith({ start: "10:00", end: "19:00" });
    // The same function on every render, or the panel would ask again each time.
    goTo("设置更新");
    goTo("处理结果");
    expect(shown("results").getLocalTimes).toBe(results.getLocalTimes);
  });

  it.each([
    ["names the tzdata release the backend gives", "2026f", /IANA 时区数据库 2026f 版/],
    ["says nothing of it where the backend names none", undefined, null],
  ])("the help %s", async (_name, tzdata, text) => {
    installBridge().bridge.App.GetDatabaseInfo.mockResolvedValueOnce({ database_date: "2026-05-10", entries: 310368, tzdata });
    renderApp();
    await waitFor(() => expect(document.querySelector(".status-pill.ok")).toHaveTextContent("2026-05-10"));
    fireEvent.click(screen.getByRole("button", { name: "帮助中心" }));
    const help = screen.getByRole("dialog", { name: "帮助中心" });
    if (text) expect(within(help).getByText(text)).toBeInTheDocument();
    else expect(within(help).queryByText(/IANA/)).toBeNull();
  });
});

describe("settings", () => {
  it("a theme change applies and stores at once; an unknown id is ignored", async () => {
    installBridge();
    renderApp();
    goTo("设置更新");
    act(() => shown("settings").onThemeChange("night-dark"));
    expect(document.documentElement).toHaveAttribute("data-theme", "night-dark");
    expect(window.localStorage.getItem(THEME_KEY)).toBe("night-dark");
    act(() => shown("settings").onThemeChange("dark" as never));
    expect(shown("settings").themeId).toBe("night-dark");
  });
});

describe("update checks", () => {
  it("two checks in a row: the second toast replaces the first and lives its full time", async () => {
    vi.useFakeTimers();
    const shell = installBridge();
    renderApp();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    goTo("设置更新");

    update.checkVersion.mockResolvedValueOnce({ ...current, latest_version: " V1.0.3 ", download_url: "https://example.org/dl" });
    await invoke(() => shown("settings").onCheckVersion());
    expect(screen.getByRole("status")).toHaveTextContent("当前已是最新版本。");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(3000);
    });

    update.checkVersion.mockResolvedValueOnce({ ...current, latest_version: "1.0.2", download_url: "https://example.org/dl" });
    await invoke(() => shown("settings").onCheckVersion());
    expect(shell.bridge.openURL).toHaveBeenCalledWith("https://example.org/dl");
    expect(screen.getAllByRole("status")).toHaveLength(1);
    expect(screen.getByRole("status")).toHaveTextContent("已打开更新下载链接。");

    // Past the first toast's end the second is still shown, until its own 3600 ms are up.
    await act(async () => {
      await vi.advanceTimersByTimeAsync(3500);
    });
    expect(screen.getByRole("status")).toHaveTextContent("已打开更新下载链接。");
    await act(async () => {
      await vi.advanceTimersByTimeAsync(100);
    });
    expect(screen.queryByRole("status")).toBeNull();
  });

  it.each([
    ["javascript:alert(document.cookie)"],
    ["file:///C:/Windows/System32/cmd.exe"],
    ["tessaly-update://install"],
  ])("a download address %s is never opened", async (url) => {
    const shell = installBridge();
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    renderApp();
    goTo("设置更新");
    update.checkVersion.mockResolvedValueOnce({ ...current, must_update: true, download_url: url });
    await invoke(() => shown("settings").onCheckVersion());
    expect(shell.bridge.openURL).not.toHaveBeenCalled();
    expect(open).not.toHaveBeenCalled();
    expect(screen.getByRole("alert")).toHaveTextContent("更新下载地址无效，未打开。");
    expect(shown("settings").versionInfo.must_update).toBe(true);
  });

  it("a must-update answer without a download address says the version is current while the banner stays", async () => {
    installBridge();
    renderApp();
    goTo("设置更新");
    update.checkVersion.mockResolvedValueOnce({ ...current, must_update: true, download_url: "" });
    await invoke(() => shown("settings").onCheckVersion());
    expect(screen.getByRole("status")).toHaveTextContent("当前已是最新版本。");
    expect(screen.getByText("当前版本需要更新")).toBeInTheDocument();
  });

  it("a failed manual check shows nothing and keeps the record", async () => {
    installBridge();
    renderApp();
    await waitFor(() => expect(update.checkVersion).toHaveBeenCalled());
    goTo("设置更新");
    const before = shown("settings").versionInfo;
    update.checkVersion.mockRejectedValueOnce(new ApiError("NETWORK_ERROR", "down", 0));
    await invoke(() => shown("settings").onCheckVersion());
    expect(screen.queryByRole("status")).toBeNull();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(shown("settings").versionInfo).toEqual(before);
  });
});

describe("in an ordinary browser", () => {
  it.each([
    ["zh-CN"],
    ["en"],
  ])("choosing a file or folder shows the preview message (%s); clearing still works", async (language) => {
    window.localStorage.setItem(LANGUAGE_KEY, language);
    renderApp();
    await invoke(() => shown("new").onSelectInputFile());
    expect(shown("new").processError).toBe(PREVIEW_MESSAGE);
    goTo(language === "en" ? "Export Center" : "导出中心");
    await invoke(() => shown("export").onSelectOutputDirectory());
    expect(shown("export").exportError).toBe(PREVIEW_MESSAGE);
    act(() => shown("export").onRegionToggle("CA"));
    goTo(language === "en" ? "Settings" : "设置更新");
    act(() => shown("settings").onClearCurrentData());
    await invoke(() => screen.getByRole("button", { name: language === "en" ? "Confirm Clear" : "确认清除" }).click());
    goTo(language === "en" ? "Export Center" : "导出中心");
    expect(shown("export")).toMatchObject({ selectedRegions: [], exportError: "" });
  });
});

import { afterEach, describe, expect, it, vi } from "vitest";
import type { ProcessRequest } from "../types";
import {
  ClearCurrentData,
  ExportNumbers,
  GetLocalTimes,
  PREVIEW_MESSAGE,
  ProcessNumbers,
  SelectInputFile,
  SelectOutputDirectory,
  SelectReferenceReport,
  UpdateReferenceData,
  UseBundledReferenceData,
  hasBridge,
  openExternalUrl,
  subscribeFileDrops,
} from "./client";
import type { TessalyBridge } from "./contract";

afterEach(() => {
  delete window.tessaly;
});

const request: ProcessRequest = { input_path: "C:\\a.csv", number_column: "auto", deduplicate: true, keep_original_columns: false };

describe("without the desktop shell", () => {
  it.each([
    ["SelectInputFile", () => SelectInputFile()],
    ["SelectOutputDirectory", () => SelectOutputDirectory()],
    ["ProcessNumbers", () => ProcessNumbers(request)],
    ["ExportNumbers", () => ExportNumbers({ output_dir: "/o", mode: "full", format: "txt", regions: [] })],
    ["SelectReferenceReport", () => SelectReferenceReport("nanpa")],
    ["UpdateReferenceData", () => UpdateReferenceData({ nanpa_zip: "/a.zip", cnac_csv: "/b.csv" })],
    ["UseBundledReferenceData", () => UseBundledReferenceData()],
    ["GetLocalTimes", () => GetLocalTimes({ start: "08:00", end: "21:00" })],
  ])("%s fails with the preview message", async (_name, call) => {
    expect(hasBridge()).toBe(false);
    await expect(call()).rejects.toThrow(PREVIEW_MESSAGE);
  });

  it("clearing succeeds without doing anything, and drops are not subscribed", async () => {
    await expect(ClearCurrentData()).resolves.toBeUndefined();
    const unsubscribe = subscribeFileDrops(vi.fn());
    expect(() => unsubscribe()).not.toThrow();
  });

  it("a shell object without the backend object counts as no bridge", async () => {
    window.tessaly = { onFileDrop: vi.fn() };
    expect(hasBridge()).toBe(false);
    subscribeFileDrops(vi.fn());
    expect(window.tessaly.onFileDrop).not.toHaveBeenCalled();
  });
});

describe("with the desktop shell", () => {
  function install() {
    const bridge = {
      App: {
        SelectInputFile: vi.fn().mockResolvedValue("C:\\in.csv"),
        SelectOutputDirectory: vi.fn().mockResolvedValue(""),
        ProcessNumbers: vi.fn().mockRejectedValue(new Error("输入文件为空")),
        ExportNumbers: vi.fn().mockResolvedValue({ files: ["/o/a.txt"], rows: 3 }),
        ClearCurrentData: vi.fn().mockRejectedValue(new Error("busy")),
      },
      onFileDrop: vi.fn(),
      offFileDrop: vi.fn(),
      openURL: vi.fn(),
    } satisfies TessalyBridge;
    window.tessaly = bridge;
    return bridge;
  }

  it("passes arguments, answers and rejections on unchanged", async () => {
    const bridge = install();
    expect(hasBridge()).toBe(true);
    await expect(SelectInputFile()).resolves.toBe("C:\\in.csv");
    await expect(SelectOutputDirectory()).resolves.toBe("");
    await expect(ProcessNumbers(request)).rejects.toThrow("输入文件为空");
    expect(bridge.App.ProcessNumbers).toHaveBeenCalledWith(request);
    await expect(ExportNumbers({ output_dir: "/o", mode: "full", format: "txt", regions: ["CA"] })).resolves.toEqual({
      files: ["/o/a.txt"],
      rows: 3,
    });
    await expect(ClearCurrentData()).rejects.toThrow("busy");
  });

  it("a dialog asked for again while it is open opens once and answers both; a later ask opens again", async () => {
    const bridge = install();
    let answer: (path: string) => void = () => undefined;
    bridge.App.SelectInputFile.mockImplementationOnce(() => new Promise<string>((resolve) => (answer = resolve)));
    const first = SelectInputFile();
    const second = SelectInputFile();
    const folder = SelectOutputDirectory();
    expect(bridge.App.SelectInputFile).toHaveBeenCalledTimes(1);
    expect(bridge.App.SelectOutputDirectory).toHaveBeenCalledTimes(1);
    answer("C:\\数据\\a.csv");
    await expect(first).resolves.toBe("C:\\数据\\a.csv");
    await expect(second).resolves.toBe("C:\\数据\\a.csv");
    await expect(folder).resolves.toBe("");
    await expect(SelectInputFile()).resolves.toBe("C:\\in.csv");
    expect(bridge.App.SelectInputFile).toHaveBeenCalledTimes(2);

    // A failed ask is not kept either.
    bridge.App.SelectInputFile.mockRejectedValueOnce(new Error("file dialog: no"));
    await expect(SelectInputFile()).rejects.toThrow("file dialog: no");
    await expect(SelectInputFile()).resolves.toBe("C:\\in.csv");
  });

  it("subscribes to drops on drop targets only and unsubscribes", () => {
    const bridge = install();
    const callback = vi.fn();
    const unsubscribe = subscribeFileDrops(callback);
    expect(bridge.onFileDrop).toHaveBeenCalledWith(callback, true);
    unsubscribe();
    expect(bridge.offFileDrop).toHaveBeenCalledTimes(1);
  });
});

describe("openExternalUrl", () => {
  it.each([
    ["https://example.org/download", true],
    ["http://example.org/", true],
    ["  https://example.org/x  ", true],
    ["", false],
    ["file:///C:/Windows/System32/calc.exe", false],
    ["javascript:alert(1)", false],
    ["JavaScript:alert(1)", false],
    ["ms-settings:privacy", false],
    ["//example.org/relative", false],
    ["not a url", false],
  ])("%j opened: %s", (url, opened) => {
    const openURL = vi.fn();
    window.tessaly = { openURL };
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    expect(openExternalUrl(url)).toBe(opened);
    expect(openURL).toHaveBeenCalledTimes(opened ? 1 : 0);
    if (opened) expect(openURL).toHaveBeenCalledWith(url.trim());
    expect(open).not.toHaveBeenCalled();
  });

  it("opens the address in a new context with no opener when there is no shell", () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    expect(openExternalUrl("https://example.org/d")).toBe(true);
    expect(open).toHaveBeenCalledWith("https://example.org/d", "_blank", "noopener,noreferrer");
  });

  it("falls back to the page when the shell's service fails", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    window.tessaly = { openURL: vi.fn().mockRejectedValue(new Error("no browser")) };
    openExternalUrl("https://example.org/d");
    await vi.waitFor(() => expect(open).toHaveBeenCalledTimes(1));

    window.tessaly = {
      openURL: () => {
        throw new Error("gone");
      },
    };
    openExternalUrl("https://example.org/e");
    expect(open).toHaveBeenLastCalledWith("https://example.org/e", "_blank", "noopener,noreferrer");
  });
});

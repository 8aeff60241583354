// Test doubles for the root's flow tests: a fake desktop shell, answers that
// arrive on demand, and a rendered root.
import { act, render } from "@testing-library/react";
import { vi } from "vitest";
import type { TessalyBridge, FileDropCallback } from "../bridge/contract";
import { AppRoot } from "../AppRoot";
import { LanguageProvider } from "../i18n";
import type { ProcessResponse, RegionStat } from "../types";
export { pages, resetPages, shown } from "./pageDoubles";

export interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (reason: unknown) => void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export function installBridge() {
  let drop: FileDropCallback | undefined;
  const bridge = {
    App: {
      SelectInputFile: vi.fn<TessalyBridge["App"]["SelectInputFile"]>().mockResolvedValue(""),
      SelectOutputDirectory: vi.fn<TessalyBridge["App"]["SelectOutputDirectory"]>().mockResolvedValue(""),
      ProcessNumbers: vi.fn<TessalyBridge["App"]["ProcessNumbers"]>(),
      ExportNumbers: vi.fn<TessalyBridge["App"]["ExportNumbers"]>(),
      ClearCurrentData: vi.fn<TessalyBridge["App"]["ClearCurrentData"]>().mockResolvedValue(undefined),
      // No file of the folder in the way, unless a test puts some there.
      ExistingExportFiles: vi
        .fn<NonNullable<TessalyBridge["App"]["ExistingExportFiles"]>>()
        .mockResolvedValue({ count: 0, names: [] }),
      OpenExportFolder: vi.fn<NonNullable<TessalyBridge["App"]["OpenExportFolder"]>>().mockResolvedValue("/out"),
      GetDatabaseInfo: vi
        .fn<NonNullable<TessalyBridge["App"]["GetDatabaseInfo"]>>()
        .mockResolvedValue({ database_date: "2026-05-10", entries: 310368 }),
      SelectReferenceReport: vi.fn<NonNullable<TessalyBridge["App"]["SelectReferenceReport"]>>().mockResolvedValue(""),
      UpdateReferenceData: vi.fn<NonNullable<TessalyBridge["App"]["UpdateReferenceData"]>>(),
      UseBundledReferenceData: vi.fn<NonNullable<TessalyBridge["App"]["UseBundledReferenceData"]>>(),
    },
    onFileDrop: vi.fn((callback: FileDropCallback) => {
      drop = callback;
    }),
    offFileDrop: vi.fn(() => {
      drop = undefined;
    }),
    openURL: vi.fn(),
  } satisfies TessalyBridge;
  window.tessaly = bridge;
  return {
    bridge,
    /** Drops files as the shell reports them; false when nobody listens. */
    drop(paths: string[]): boolean {
      if (!drop) return false;
      const callback = drop;
      act(() => callback(10, 20, paths));
      return true;
    },
  };
}

export function renderApp() {
  return render(
    <LanguageProvider>
      <AppRoot />
    </LanguageProvider>,
  );
}

/** Runs a handler the root gave a page and lets the state settle. */
export async function invoke(action: () => unknown) {
  await act(async () => {
    await action();
  });
}

export function region(code: string, rows: number): RegionStat {
  return { code, name: code, rows, success: rows, unknown: 0, invalid: 0, ratio: 0 };
}

export function result(parts: Partial<ProcessResponse> = {}): ProcessResponse {
  return {
    summary: { total_rows: 12, success: 7, unknown: 3, invalid: 2, duplicates_removed: 0, processed_rows: 12 },
    region_stats: [region("CA", 5), region("NY", 2), region("TX", 0), region("未识别", 3), region("无效", 2)],
    city_stats: [],
    carrier_stats: [],
    preview: [],
    database_date: "2026-08-01",
    input_path: "",
    ...parts,
  };
}

// What the desktop shell installs in the page before the UI script runs.
// Everything lives under one global, window.tessaly; an ordinary browser has none.

import type { CallingHours, DatabaseInfo, ExistingFiles, ExportRequest, ExportResponse, LocalTimes, ProcessRequest, ProcessResponse, ReferenceReportKind, ReferenceUpdateRequest, ReferenceUpdateResponse } from "../types";

/** The backend object: one function per bound operation, each returning a promise. */
export interface TessalyApp {
  SelectInputFile(): Promise<string>;
  SelectOutputDirectory(): Promise<string>;
  ProcessNumbers(request: ProcessRequest): Promise<ProcessResponse>;
  ExportNumbers(request: ExportRequest): Promise<ExportResponse>;
  ClearCurrentData(): Promise<void>;
  /** Which of the files an export would write exist already; writes nothing. An older shell lacks it. */
  ExistingExportFiles?(request: ExportRequest): Promise<ExistingFiles>;
  /** Shows the folder of the last export that succeeded and answers its path. An older shell lacks it. */
  OpenExportFolder?(): Promise<string>;
  /** The date and size of the reference data; a shell may lack it. */
  GetDatabaseInfo?(): Promise<DatabaseInfo>;
  /**
   * Asks the user for one of the administrators' reports; "" when cancelled. "nanpa": the
   * utilised-codes .zip, "cnac": the CNAC status .csv, "npa": NANPA's area-code report .csv.
   * An older shell lacks it.
   */
  SelectReferenceReport?(kind: ReferenceReportKind): Promise<string>;
  /**
   * Builds a table from the reports, writes it into the user's data folder and uses it at once
   * (the last results are gone). Rejects with the backend's text; then nothing changed.
   */
  UpdateReferenceData?(request: ReferenceUpdateRequest): Promise<ReferenceUpdateResponse>;
  /** Removes the user's table; the one that came with the program is used at once (the last results are gone). */
  UseBundledReferenceData?(): Promise<DatabaseInfo>;
  /**
   * The local time now in each zone of the last run and the rows inside the hours. Rejects with
   * the backend's text (no results, for one). An older shell lacks it.
   */
  GetLocalTimes?(hours: CallingHours): Promise<LocalTimes>;
}

/** x and y are window coordinates of the drop point; paths are full paths, as the shell reports them. */
export type FileDropCallback = (x: number, y: number, paths: string[]) => void;

export interface TessalyBridge {
  /** The backend object; rejections carry the backend's error text as their message. */
  App: TessalyApp;
  /**
   * Report dropped files to callback. With onlyDropTargets true the shell reports
   * only drops that land on a drop target. A new call replaces the earlier callback.
   */
  onFileDrop(callback: FileDropCallback, onlyDropTargets: boolean): void;
  /** Stop reporting drops. */
  offFileDrop(): void;
  /** Open an address in the user's default browser. */
  openURL(url: string): void | Promise<void>;
}

declare global {
  interface Window {
    tessaly?: Partial<TessalyBridge>;
  }
}

/**
 * The CSS custom property that marks a drop target; the shell checks the
 * computed style of the element under the drop point for the value "drop".
 */
export const DROP_TARGET_PROPERTY = "--tessaly-drop-target";
export const DROP_TARGET_VALUE = "drop";
/** Class the shell puts on a drop target while files are dragged over it. */
export const DROP_TARGET_ACTIVE_CLASS = "tessaly-drop-target-active";

/** Inline style that makes an element a drop target (spread into a style prop). */
export const dropTargetStyle = { [DROP_TARGET_PROPERTY]: DROP_TARGET_VALUE } as const;

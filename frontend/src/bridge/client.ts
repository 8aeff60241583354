import type { CallingHours, DatabaseInfo, ExistingFiles, ExportRequest, ExportResponse, LocalTimes, ProcessRequest, ProcessResponse, ReferenceReportKind, ReferenceUpdateRequest, ReferenceUpdateResponse } from "../types";
import type { FileDropCallback, TessalyApp } from "./contract";

/** Shown when the UI runs in an ordinary browser, in every language. */
export const PREVIEW_MESSAGE =
  "当前为浏览器预览，无法直接读取本地文件，请使用桌面壳程序的桌面模式或打包后的程序运行。";

function backend(): Partial<TessalyApp> | undefined {
  if (typeof window === "undefined") return undefined;
  const app = window.tessaly?.App;
  return app && typeof app === "object" ? app : undefined;
}

/** True when the desktop shell's backend object is in the page. */
export function hasBridge(): boolean {
  return backend() !== undefined;
}

type Operations = Required<TessalyApp>;

async function call<K extends keyof TessalyApp>(
  name: K,
  ...args: Parameters<Operations[K]>
): Promise<Awaited<ReturnType<Operations[K]>>> {
  const app = backend();
  const operation = app?.[name] as ((...a: unknown[]) => Promise<unknown>) | undefined;
  if (typeof operation !== "function") throw new Error(PREVIEW_MESSAGE);
  return (await operation.apply(app, args)) as Awaited<ReturnType<Operations[K]>>;
}

/**
 * A dialog already open answers a second ask too: a double click on the drop zone asks twice,
 * and the shell would otherwise open a second dialog after the first.
 */
const openDialogs = new Map<"SelectInputFile" | "SelectOutputDirectory", Promise<string>>();
function askOnce(name: "SelectInputFile" | "SelectOutputDirectory"): Promise<string> {
  const open = openDialogs.get(name);
  if (open) return open;
  const asked = call(name).finally(() => openDialogs.delete(name));
  openDialogs.set(name, asked);
  return asked;
}

export function SelectInputFile(): Promise<string> {
  return askOnce("SelectInputFile");
}

export function SelectOutputDirectory(): Promise<string> {
  return askOnce("SelectOutputDirectory");
}

export function ProcessNumbers(request: ProcessRequest): Promise<ProcessResponse> {
  return call("ProcessNumbers", request);
}

export function ExportNumbers(request: ExportRequest): Promise<ExportResponse> {
  return call("ExportNumbers", request);
}

/**
 * The files of this export that exist already; undefined where the shell cannot say (an
 * older one), so the export goes ahead as it always did.
 */
export async function ExistingExportFiles(request: ExportRequest): Promise<ExistingFiles | undefined> {
  const app = backend();
  if (typeof app?.ExistingExportFiles !== "function") return undefined;
  return app.ExistingExportFiles(request);
}

/** True when the shell can show the last export's folder. */
export function canOpenExportFolder(): boolean {
  return typeof backend()?.OpenExportFolder === "function";
}

/** Shows the folder the last export wrote to; the page never names a folder itself. */
export function OpenExportFolder(): Promise<string> {
  return call("OpenExportFolder");
}

/** Without the bridge there is nothing to clear on the backend side. */
export async function ClearCurrentData(): Promise<void> {
  const app = backend();
  if (typeof app?.ClearCurrentData !== "function") return;
  await app.ClearCurrentData();
}

/** The reference data in use; undefined without the bridge or where the shell cannot say. */
export async function GetDatabaseInfo(): Promise<DatabaseInfo | undefined> {
  const app = backend();
  if (typeof app?.GetDatabaseInfo !== "function") return undefined;
  return app.GetDatabaseInfo();
}

/** True when the shell can both ask for the reports and build a table from them. */
export function canUpdateReferenceData(): boolean {
  const app = backend();
  return typeof app?.SelectReferenceReport === "function" && typeof app.UpdateReferenceData === "function";
}

/** True when the shell can go back to the table that came with the program. */
export function canUseBundledReferenceData(): boolean {
  return typeof backend()?.UseBundledReferenceData === "function";
}

export function SelectReferenceReport(kind: ReferenceReportKind): Promise<string> {
  return call("SelectReferenceReport", kind);
}

export function UpdateReferenceData(request: ReferenceUpdateRequest): Promise<ReferenceUpdateResponse> {
  return call("UpdateReferenceData", request);
}

export function UseBundledReferenceData(): Promise<DatabaseInfo> {
  return call("UseBundledReferenceData");
}

/** True when the shell can tell the local times of the last run's zones. */
export function canGetLocalTimes(): boolean {
  return typeof backend()?.GetLocalTimes === "function";
}

export function GetLocalTimes(hours: CallingHours): Promise<LocalTimes> {
  return call("GetLocalTimes", hours);
}

/**
 * Subscribes to files dropped on drop targets; returns the unsubscribe.
 * Without the shell no drops are reported and the unsubscribe does nothing.
 */
export function subscribeFileDrops(callback: FileDropCallback): () => void {
  const shell = typeof window === "undefined" ? undefined : window.tessaly;
  if (!hasBridge() || typeof shell?.onFileDrop !== "function") return () => undefined;
  shell.onFileDrop(callback, true);
  return () => {
    if (typeof shell.offFileDrop === "function") shell.offFileDrop();
  };
}

/** Only web addresses leave the program; other schemes could start local handlers. */
export function isWebAddress(url: string): boolean {
  try {
    const protocol = new URL(url.trim()).protocol;
    return protocol === "http:" || protocol === "https:";
  } catch {
    return false;
  }
}

/**
 * Opens an http: or https: address in the user's browser; an empty address
 * or one of another scheme is not opened. Returns whether it was handed on.
 */
export function openExternalUrl(url: string): boolean {
  const address = url.trim();
  if (!address || !isWebAddress(address)) return false;
  const shell = window.tessaly;
  if (typeof shell?.openURL === "function") {
    try {
      const pending = shell.openURL(address);
      if (pending && typeof pending.then === "function") {
        pending.then(undefined, () => openInPage(address));
      }
      return true;
    } catch {
      // Fall through: the page opens it itself.
    }
  }
  openInPage(address);
  return true;
}

function openInPage(address: string): void {
  window.open(address, "_blank", "noopener,noreferrer");
}

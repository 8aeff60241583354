// The root's state and flows: the run and the export each as one reducer, beside the
// page, theme, update checks, import log, toast and dialogs.
import { useCallback, useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState } from "react";
import {
  ClearCurrentData,
  ExistingExportFiles,
  ExportNumbers,
  GetDatabaseInfo,
  GetLocalTimes,
  OpenExportFolder,
  ProcessNumbers,
  SelectInputFile,
  SelectOutputDirectory,
  SelectReferenceReport,
  UpdateReferenceData,
  UseBundledReferenceData,
  canGetLocalTimes,
  canOpenExportFolder,
  canUpdateReferenceData,
  canUseBundledReferenceData,
  errorText,
  hasBridge,
  openExternalUrl,
  subscribeFileDrops,
} from "../bridge";
import { countNoun, formatCount, inlineText, useLanguage } from "../i18n";
import {
  isThemeId,
  purgeLegacyState,
  readCallingHours,
  readCitiesByRegion,
  readImportLogs,
  readIncludeOriginalColumns,
  readIncludeTimeZone,
  readServiceBaseUrl,
  readTheme,
  writeCallingHours,
  writeCitiesByRegion,
  writeImportLogs,
  writeIncludeOriginalColumns,
  writeIncludeTimeZone,
  writeServiceBaseUrl,
  writeTheme,
} from "../storage";
import type {
  CallingHours,
  DatabaseInfo,
  ExistingFiles,
  ExportFormat,
  ExportMode,
  ExportRequest,
  ImportLogEntry,
  PageId,
  ReferenceUpdateRequest,
  ReferenceUpdateResponse,
  ThemeId,
  ToastKind,
  ToastState,
  VersionInfo,
} from "../types";
import type { ExportChoice } from "../pages/ExportPage";
import type { ProcessOptions } from "../pages/NewProcessPage";
import { UpdateServiceClient } from "../update/UpdateServiceClient";
import { shouldOpenDownload } from "../update/version";
import { exportPlanFor, keepsCitiesApart } from "./exportPlan";
import { addLogEntry, createLogEntry, markNewestExported } from "./importLog";
import { pickDroppedFile } from "./dropPick";
import { exportReducer, freshExportState } from "./exportFlow";
import { CARRIES_COLUMNS, CARRIES_TIME_ZONE, originalColumnsOption, timeZoneColumnOption } from "./originalColumns";
import { runHasTimeZones } from "./zoneNames";
import { freshRunState, regionsWithRows, runReducer } from "./runFlow";
import { STAGE_STEP_MS, TOAST_LIFE_MS, delay } from "./timing";
import { DEFAULT_VERSION_INFO, isCoreBlocked } from "./versionInfo";
import { dataDateOr } from "./databaseDate";

interface StoredStart {
  themeId: ThemeId;
  serviceBaseUrl: string;
  includeOriginalColumns: boolean;
  citiesByRegion: boolean;
  includeTimeZone: boolean;
  callingHours: CallingHours;
  logs: ImportLogEntry[];
}

/** `info`, keeping the time zone release already known when `info` names none: not every answer carries it. */
function withKnownTzdata(info: DatabaseInfo, known: DatabaseInfo | null): DatabaseInfo {
  return info.tzdata || !known?.tzdata ? info : { ...info, tzdata: known.tzdata };
}

/** Theme and address first, then the purge of old keys, then the log. */
function readStoredStart(): StoredStart {
  const themeId = readTheme();
  const serviceBaseUrl = readServiceBaseUrl();
  const includeOriginalColumns = readIncludeOriginalColumns();
  const citiesByRegion = readCitiesByRegion();
  const includeTimeZone = readIncludeTimeZone();
  const callingHours = readCallingHours();
  purgeLegacyState();
  return {
    themeId,
    serviceBaseUrl,
    includeOriginalColumns,
    citiesByRegion,
    includeTimeZone,
    callingHours,
    logs: readImportLogs(),
  };
}

/** Every piece of state the root holds, with its flows and handlers. */
export function useAppState() {
  const { language, t } = useLanguage();
  const [start] = useState(readStoredStart);

  const [activePage, setActivePage] = useState<PageId>("new");
  const [themeId, setThemeId] = useState<ThemeId>(start.themeId);
  const [versionInfo, setVersionInfo] = useState<VersionInfo>(() => ({ ...DEFAULT_VERSION_INFO }));
  // "" until the backend says; the update service's record does not set it.
  const [databaseDate, setDatabaseDate] = useState("");
  // The table's size, whether it is the user's own and the time zone release, as far as the backend has said.
  const [tableInfo, setTableInfo] = useState<DatabaseInfo | null>(null);
  const [serviceBaseUrl] = useState(start.serviceBaseUrl);
  const [includeOriginalColumns, setIncludeOriginalColumns] = useState(start.includeOriginalColumns);
  const [citiesByRegion, setCitiesByRegion] = useState(start.citiesByRegion);
  const [includeTimeZone, setIncludeTimeZone] = useState(start.includeTimeZone);
  const [callingHours, setCallingHours] = useState<CallingHours>(start.callingHours);
  const [run, runDispatch] = useReducer(runReducer, undefined, freshRunState);
  const [exportState, exportDispatch] = useReducer(exportReducer, undefined, freshExportState);
  const [logs, setLogs] = useState<ImportLogEntry[]>(start.logs);
  const [toast, setToast] = useState<ToastState | null>(null);
  const [helpOpen, setHelpOpen] = useState(false);
  const [clearDataConfirmOpen, setClearDataConfirmOpen] = useState(false);
  const [clearLogsConfirmOpen, setClearLogsConfirmOpen] = useState(false);
  // The replace question of an export under way, and how it is answered.
  const [replaceAsk, setReplaceAsk] = useState<{ existing: ExistingFiles; answer: (go: boolean) => void } | null>(null);

  const { inputPath, processResult, originalColumnsKept, selectedRegions } = run;
  const { outputDir } = exportState;
  const coreBlocked = isCoreBlocked(versionInfo);
  const updateClient = useMemo(() => new UpdateServiceClient(serviceBaseUrl), [serviceBaseUrl]);

  // The start-up check reports its failure in the language of the moment it fails.
  const languageRef = useRef(language);
  languageRef.current = language;

  // ---- stored state and document ----

  // Before the first paint, so that a stored theme is what the window first shows.
  useLayoutEffect(() => {
    document.documentElement.setAttribute("data-theme", themeId);
    writeTheme(themeId);
  }, [themeId]);

  useEffect(() => {
    writeServiceBaseUrl(serviceBaseUrl);
  }, [serviceBaseUrl]);

  useEffect(() => {
    writeIncludeOriginalColumns(includeOriginalColumns);
  }, [includeOriginalColumns]);

  useEffect(() => {
    writeCitiesByRegion(citiesByRegion);
  }, [citiesByRegion]);

  useEffect(() => {
    writeIncludeTimeZone(includeTimeZone);
  }, [includeTimeZone]);

  useEffect(() => {
    writeCallingHours(callingHours);
  }, [callingHours]);

  useEffect(() => {
    document.title = t("appTitle");
  }, [t]);

  useEffect(() => {
    writeImportLogs(logs);
  }, [logs]);

  // ---- toast ----

  const toastTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const showToast = useCallback((kind: ToastKind, message: string) => {
    clearTimeout(toastTimer.current);
    setToast({ kind, message });
    toastTimer.current = setTimeout(() => setToast(null), TOAST_LIFE_MS);
  }, []);

  useEffect(() => () => clearTimeout(toastTimer.current), []);

  // ---- the reference data's date, before any run ----

  const databaseAsked = useRef(false);
  useEffect(() => {
    if (databaseAsked.current) return;
    databaseAsked.current = true;
    // A run that answered first knows the date already.
    GetDatabaseInfo().then(
      (info) => {
        setDatabaseDate((known) => known || dataDateOr(info?.database_date));
        if (info) setTableInfo((known) => (known ? withKnownTzdata(known, info) : info));
      },
      () => setDatabaseDate((known) => known || dataDateOr(undefined)),
    );
  }, []);

  // ---- update checks ----

  const startupChecked = useRef(false);
  useEffect(() => {
    if (startupChecked.current) return;
    startupChecked.current = true;
    updateClient.checkVersion().then(setVersionInfo, (failure: unknown) => {
      showToast("error", errorText(failure, languageRef.current));
    });
  }, [updateClient, showToast]);

  const onCheckVersion = async () => {
    const lang = language;
    let answer: VersionInfo;
    try {
      answer = await updateClient.checkVersion();
    } catch {
      return;
    }
    setVersionInfo(answer);
    if (!shouldOpenDownload(answer)) {
      showToast("success", inlineText(lang, "当前已是最新版本。", "You are on the latest version."));
    } else if (openExternalUrl(String(answer.download_url))) {
      showToast("success", inlineText(lang, "已打开更新下载链接。", "Update download opened."));
    } else {
      // Only web addresses are opened; anything else from the service is refused.
      showToast(
        "error",
        inlineText(lang, "更新下载地址无效，未打开。", "The update download address is not a web address and was not opened."),
      );
    }
  };

  // ---- file drops ----

  useEffect(() => {
    if (!hasBridge()) return undefined;
    return subscribeFileDrops((_x, _y, paths) => {
      const picked = pickDroppedFile(paths);
      if (picked === undefined) {
        const error = inlineText(language, "请拖入 TXT 或 CSV 号码文件。", "Drop a TXT or CSV number file.");
        runDispatch({ type: "errorShown", error });
        return;
      }
      runDispatch({ type: "fileDropped", path: picked });
      setActivePage("new");
    });
  }, [language]);

  // ---- flows ----

  /** A native dialog choice: a path is taken, a cancel changes nothing, a failure is shown. */
  const choosePath = async (
    select: () => Promise<string>,
    setError: (text: string) => void,
    take: (path: string) => void,
  ) => {
    const lang = language;
    setError("");
    try {
      const path = await select();
      if (path) take(path);
    } catch (failure) {
      setError(errorText(failure, lang));
    }
  };

  const showProcessError = (error: string) => runDispatch({ type: "errorShown", error });
  const showExportError = (error: string) => exportDispatch({ type: "errorShown", error });

  const onSelectInputFile = () =>
    choosePath(SelectInputFile, showProcessError, (path) => runDispatch({ type: "fileChosen", path }));

  const onStartProcess = async ({ numberColumn, deduplicate, keepOriginalColumns }: ProcessOptions) => {
    const lang = language;
    const path = inputPath;
    const startedAt = new Date();
    runDispatch({ type: "runStarted" });
    if (coreBlocked) {
      showProcessError(inlineText(lang, "当前版本需要更新后才能开始识别。", "Update required before recognition."));
      return;
    }
    if (!path) {
      showProcessError(inlineText(lang, "请先选择 TXT 或 CSV 号码文件。", "Choose a TXT or CSV number file first."));
      return;
    }
    let current = "import";
    const advance = (next: string) => {
      const done = current;
      current = next;
      runDispatch({ type: "stageAdvanced", done, next });
    };
    try {
      runDispatch({ type: "stagesBegun" });
      await delay(STAGE_STEP_MS);
      advance("clean");
      await delay(STAGE_STEP_MS);
      advance("match");
      await delay(STAGE_STEP_MS);

      const answer = await ProcessNumbers({
        input_path: path,
        number_column: numberColumn,
        deduplicate,
        keep_original_columns: keepOriginalColumns,
      });

      advance("stats");
      await delay(STAGE_STEP_MS);
      advance("complete");
      runDispatch({ type: "stageDone", id: "complete" });

      // Everything taken from the answer is worked out before any of it is shown,
      // so a malformed answer fails the run without leaving half a result.
      const { summary } = answer;
      const chosen = regionsWithRows(answer);
      const message = inlineText(
        lang,
        `识别完成：成功 ${formatCount(summary.success)} 条，未识别 ${formatCount(summary.unknown)} 条，无效 ${formatCount(summary.invalid)} 条。`,
        `Recognition complete: ${formatCount(summary.success)} matched, ${formatCount(summary.unknown)} unknown, ${formatCount(summary.invalid)} invalid.`,
      );
      const entry = createLogEntry(path, summary, startedAt, lang);

      runDispatch({
        type: "answered",
        answer,
        originalColumnsKept: keepOriginalColumns,
        selectedRegions: chosen,
        message,
      });
      setDatabaseDate(dataDateOr(answer.database_date));
      setLogs((entries) => addLogEntry(entries, entry));
      setActivePage("results");
    } catch (failure) {
      runDispatch({ type: "stageFailed", id: current, error: errorText(failure, lang) });
    } finally {
      runDispatch({ type: "runEnded" });
    }
  };

  const onSelectOutputDirectory = () =>
    choosePath(SelectOutputDirectory, showExportError, (dir) => exportDispatch({ type: "folderChosen", dir }));

  /** The first check that refuses the export, or "" when it may go ahead. */
  const exportRefusal = (mode: ExportMode, format: ExportFormat, lang: typeof language): string => {
    if (coreBlocked) return inlineText(lang, "当前版本需要更新后才能导出。", "Update required before export.");
    if (!processResult) return inlineText(lang, "请先完成一次本地识别。", "Complete local recognition first.");
    if (!outputDir) return inlineText(lang, "请先选择输出目录。", "Choose an output folder first.");
    if (format === "xlsx") {
      return inlineText(
        lang,
        "XLSX 导出将在下一版支持，请先选择 TXT 或 CSV。",
        "XLSX export will be supported in the next version. Choose TXT or CSV for now.",
      );
    }
    const options = { citiesByRegion: keepsCitiesApart(mode, citiesByRegion) };
    if (exportPlanFor(processResult, selectedRegions, mode, format, options).totalRows <= 0) {
      return inlineText(lang, "请选择至少一个地区后再导出。", "Select at least one region before exporting.");
    }
    return "";
  };

  /** Asks whether to replace the files found; true to go ahead. */
  const askToReplace = (existing: ExistingFiles) =>
    new Promise<boolean>((resolve) => {
      setReplaceAsk({
        existing,
        answer: (go) => {
          setReplaceAsk(null);
          resolve(go);
        },
      });
    });

  const onExport = async ({ mode, format }: ExportChoice) => {
    const lang = language;
    const { exportStages, exportMessage, exportedFiles, exportedFileRows } = exportState;
    const shownBefore = { exportStages, exportMessage, exportError: "", exportedFiles, exportedFileRows };
    exportDispatch({ type: "exportStarted" });
    const refusal = exportRefusal(mode, format, lang);
    if (refusal) {
      showExportError(refusal);
      return;
    }
    const withOriginalColumns = originalColumnsOption(originalColumnsKept, format, includeOriginalColumns).on;
    const withTimeZone = timeZoneColumnOption(runHasTimeZones(processResult), format, includeTimeZone).on;
    // The rows of each file are always asked for: the written-files list shows them.
    const request: ExportRequest = { output_dir: outputDir, mode, format, regions: [...selectedRegions], file_rows: true };
    // Left out when off, so such a request is the same as before the option existed.
    if (withOriginalColumns) request.with_original_columns = true;
    if (withTimeZone) request.with_time_zone = true;
    if (keepsCitiesApart(mode, citiesByRegion)) request.cities_by_region = true;
    let current = "select_dir";
    try {
      exportDispatch({ type: "stagesBegun" });
      current = "export";
      await delay(STAGE_STEP_MS);

      // The export itself replaces files without asking; the question is the page's.
      const existing = await ExistingExportFiles(request);
      if (existing && existing.count > 0 && !(await askToReplace(existing))) {
        exportDispatch({ type: "exportDeclined", shown: shownBefore });
        return;
      }

      const answer = await ExportNumbers(request);

      current = "export_done";
      exportDispatch({ type: "stagesFinished" });
      const files = answer.files ?? [];
      const fileRows = Array.isArray(answer.file_rows) && answer.file_rows.length === files.length ? answer.file_rows : [];
      const message = inlineText(
        lang,
        `导出完成：${formatCount(answer.rows)} 行，${formatCount(files.length)} 个文件。${withOriginalColumns ? `${CARRIES_COLUMNS[0]}。` : ""}${withTimeZone ? `${CARRIES_TIME_ZONE[0]}。` : ""}`,
        `Export complete: ${countNoun(answer.rows, "row", "rows")}, ${countNoun(files.length, "file", "files")}.${withOriginalColumns ? ` ${CARRIES_COLUMNS[1]}.` : ""}${withTimeZone ? ` ${CARRIES_TIME_ZONE[1]}.` : ""}`,
      );
      exportDispatch({ type: "answered", files, fileRows, message });
      setLogs((entries) => markNewestExported(entries, lang));
    } catch (failure) {
      exportDispatch({ type: "stageFailed", id: current, error: errorText(failure, lang) });
    } finally {
      exportDispatch({ type: "exportEnded" });
    }
  };

  const onOpenExportFolder = async () => {
    const lang = language;
    try {
      await OpenExportFolder();
    } catch (failure) {
      showToast("error", errorText(failure, lang));
    }
  };

  const onRegionToggle = (code: string) => runDispatch({ type: "regionToggled", code });
  /** The whole selection at once: all, none or one region; given in ticking order. */
  const onSelectRegions = (codes: string[]) => runDispatch({ type: "regionsChosen", codes });

  const forgetRun = () => {
    runDispatch({ type: "cleared" });
    exportDispatch({ type: "cleared" });
  };

  const confirmClearData = async () => {
    setClearDataConfirmOpen(false);
    try {
      await ClearCurrentData();
    } catch {
      // The UI forgets the run all the same.
    }
    forgetRun();
  };

  /** The backend uses another table now and has dropped its results; the UI forgets them as a clear does. */
  const tableChanged = (info: DatabaseInfo) => {
    setDatabaseDate(dataDateOr(info.database_date));
    setTableInfo((known) => withKnownTzdata(info, known));
    forgetRun();
  };

  /** A rejection reaches the caller untouched: nothing was replaced, so nothing here changes. */
  const onUpdateReferenceData = async (request: ReferenceUpdateRequest): Promise<ReferenceUpdateResponse> => {
    const answer = await UpdateReferenceData(request);
    tableChanged({ database_date: answer.database_date, entries: answer.entries, user_table: true });
    return answer;
  };

  const onUseBundledReferenceData = async (): Promise<DatabaseInfo> => {
    const info = await UseBundledReferenceData();
    tableChanged({ ...info, user_table: false });
    return info;
  };

  const confirmClearLogs = () => {
    setClearLogsConfirmOpen(false);
    setLogs([]);
    writeImportLogs([]);
  };

  /** The selection in the order of the result's region table. */
  const selectedInRegionOrder = useMemo(() => {
    const chosen = new Set(selectedRegions);
    return (processResult?.region_stats ?? []).map((stat) => stat.code).filter((code) => chosen.has(code));
  }, [processResult, selectedRegions]);

  return {
    activePage,
    themeId,
    versionInfo,
    databaseDate,
    tableInfo,
    serviceBaseUrl,
    ...run,
    selectedInRegionOrder,
    ...exportState,
    logs,
    toast,
    helpOpen,
    clearDataConfirmOpen,
    clearLogsConfirmOpen,
    coreBlocked,
    onPageChange: setActivePage,
    onOpenHelp: () => setHelpOpen(true),
    onCloseHelp: () => setHelpOpen(false),
    onSelectInputFile,
    onStartProcess,
    onRegionToggle,
    onSelectRegions,
    onClearCurrentData: () => setClearDataConfirmOpen(true),
    onCancelClearData: () => setClearDataConfirmOpen(false),
    onConfirmClearData: confirmClearData,
    onSelectOutputDirectory,
    includeOriginalColumns,
    onIncludeOriginalColumnsChange: setIncludeOriginalColumns,
    citiesByRegion,
    onCitiesByRegionChange: setCitiesByRegion,
    includeTimeZone,
    onIncludeTimeZoneChange: setIncludeTimeZone,
    callingHours,
    onCallingHoursChange: setCallingHours,
    // The client's own function, the same on every render: the panel asks again when it changes.
    getLocalTimes: canGetLocalTimes() ? GetLocalTimes : undefined,
    onExport,
    replaceAsk: replaceAsk?.existing ?? null,
    onCancelReplace: () => replaceAsk?.answer(false),
    onContinueReplace: () => replaceAsk?.answer(true),
    canOpenExportFolder: canOpenExportFolder(),
    onOpenExportFolder,
    onClearLogs: () => setClearLogsConfirmOpen(true),
    onCancelClearLogs: () => setClearLogsConfirmOpen(false),
    onConfirmClearLogs: confirmClearLogs,
    onThemeChange: (id: ThemeId) => {
      if (isThemeId(id)) setThemeId(id);
    },
    onCheckVersion,
    canUpdateReferenceData: canUpdateReferenceData(),
    canUseBundledReferenceData: canUseBundledReferenceData(),
    onSelectReferenceReport: SelectReferenceReport,
    onUpdateReferenceData,
    onUseBundledReferenceData,
  };
}

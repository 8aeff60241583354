import { useId, useMemo, useState } from "react";
import { FolderOpen } from "lucide-react";
import { countNoun, formatCount, useLanguage } from "../i18n";
import { exportPlanFor, keepsCitiesApart } from "../state/exportPlan";
import type { ExportState } from "../state/exportFlow";
import {
  CARRIES_COLUMNS,
  CARRIES_TIME_ZONE,
  type OriginalColumnsOption,
  originalColumnsOption,
  timeZoneColumnOption,
} from "../state/originalColumns";
import { runHasTimeZones } from "../state/zoneNames";
import type { ExportFormat, ExportMode, ProcessResponse } from "../types";
import { FileWindow } from "./FileWindow";
import { PageHeading } from "./PageHeading";
import { ProgressiveTable } from "./ProgressiveTable";
import { RegionQuickSelect } from "./RegionQuickSelect";
import { regionRowsOf, shareText } from "./regionRows";
import { RegionTickRows } from "./RegionTickRow";
import { StageList } from "./StageList";

/** What the export button hands to the root. */
export interface ExportChoice {
  mode: ExportMode;
  format: ExportFormat;
}

export interface ExportPageProps extends ExportState {
  coreBlocked: boolean;
  processResult: ProcessResponse | null;
  /** Selected codes in ticking order. */
  selectedRegions: string[];
  onRegionToggle: (code: string) => void;
  /** Replaces the whole selection: all, none or one region. */
  onSelectRegions: (codes: string[]) => void;
  onSelectOutputDirectory: () => void;
  /** The run of `processResult` was asked to keep the original columns. */
  originalColumnsKept: boolean;
  /** The stored choice; it counts only where the box is enabled. */
  includeOriginalColumns: boolean;
  onIncludeOriginalColumnsChange: (on: boolean) => void;
  /** The stored by-city choice; it counts only in the by-city mode. */
  citiesByRegion: boolean;
  onCitiesByRegionChange: (on: boolean) => void;
  /** The stored time zone column choice; it counts only where the run has zones and the format is CSV. */
  includeTimeZone: boolean;
  onIncludeTimeZoneChange: (on: boolean) => void;
  onExport: (choice: ExportChoice) => void;
  /** The shell can show the last export's folder. */
  canOpenExportFolder: boolean;
  onOpenExportFolder: () => void;
}

const MODES: ReadonlyArray<[ExportMode, string, string]> = [
  ["separate", "按勾选地区分别导出", "Separate files by selected region"],
  ["merged", "勾选地区合并导出", "Merge selected regions"],
  ["by_city", "按城市分类导出", "Split by city"],
  ["by_carrier", "按运营商分类导出", "Split by carrier"],
  ["by_time_zone", "按时区导出", "By time zone"],
  ["full", "导出完整结果", "Export full result"],
];

export function ExportPage(props: ExportPageProps) {
  const { processResult } = props;
  const { t, pick } = useLanguage();
  const [chosenMode, setMode] = useState<ExportMode>("merged");
  const [format, setFormat] = useState<ExportFormat>("txt");
  const hasZones = runHasTimeZones(processResult);
  // A run without zones has no by-zone export; the choice stays for the next run that has.
  const mode = chosenMode === "by_time_zone" && !hasZones ? "merged" : chosenMode;

  // A large run has tens of thousands of city and carrier entries: the plan is
  // worked out again only when one of its inputs changes.
  const apart = keepsCitiesApart(mode, props.citiesByRegion);
  const plan = useMemo(
    () => exportPlanFor(processResult, props.selectedRegions, mode, format, { citiesByRegion: apart }),
    [processResult, props.selectedRegions, mode, format, apart],
  );

  const chips = (selectedCount: number, totalRows: number, fileCount: number) => (
    <div className="summary-strip compact">
      <span>{pick(`已选 ${selectedCount} 个地区`, `${countNoun(selectedCount, "region", "regions")} selected`)}</span>
      <span>{pick(`${formatCount(totalRows)} 行`, countNoun(totalRows, "row", "rows"))}</span>
      <span>{pick(`${formatCount(fileCount)} 个文件`, countNoun(fileCount, "file", "files"))}</span>
    </div>
  );
  const title = pick("选择地区、格式和导出模式", "Choose regions, format, and export mode");

  if (!processResult) {
    return (
      <div className="page-stack">
        <PageHeading eyebrow={t("exportCenter")} title={title}>
          {chips(0, 0, 0)}
        </PageHeading>
        <section className="data-panel empty-state">
          <h2>{pick("暂无可导出数据，请先完成识别。", "No exportable data. Complete recognition first.")}</h2>
          <p>
            {pick(
              "导出中心不会保留上次勾选地区、输出目录或生成文件列表。完成当前任务识别后再选择导出。",
              "Export Center does not keep previous selected regions, output folder, or generated files. Finish the current task before exporting.",
            )}
          </p>
        </section>
      </div>
    );
  }

  return (
    <div className="page-stack">
      <PageHeading eyebrow={t("exportCenter")} title={title}>
        {chips(plan.selectedCount, plan.totalRows, plan.files.length)}
      </PageHeading>
      <p className="notice subtle">
        {pick(
          "中文地区名称仅用于软件内区分展示，导出文件不会一并导出中文名称。",
          "Localized region names are only for in-app display. Exported files use stable codes.",
        )}
      </p>
      <div className="export-layout">
        <ExportRegions
          processResult={processResult}
          selectedRegions={props.selectedRegions}
          onRegionToggle={props.onRegionToggle}
          onSelectRegions={props.onSelectRegions}
        />
        <ExportActions
          {...props}
          mode={mode}
          format={format}
          onModeChange={setMode}
          onFormatChange={setFormat}
          selectedCount={plan.selectedCount}
          totalRows={plan.totalRows}
          files={plan.files}
          hasZones={hasZones}
        />
      </div>
      {props.exportedFiles.length > 0 ? (
        <section className="data-panel">
          <div className="panel-title-row">
            <h2>{pick("已生成文件", "Generated Files")}</h2>
            <span className="region-title-items">
              <span className="soft-tag">
                {pick(`${formatCount(props.exportedFiles.length)} 个文件`, countNoun(props.exportedFiles.length, "file", "files"))}
              </span>
              {props.canOpenExportFolder ? (
                <button type="button" className="secondary-button open-folder-button" onClick={() => props.onOpenExportFolder()}>
                  <FolderOpen size={16} aria-hidden="true" />
                  {pick("打开文件夹", "Open folder")}
                </button>
              ) : null}
            </span>
          </div>
          <FileWindow
            files={props.exportedFiles}
            rows={props.exportedFileRows.map((n) => pick(`${formatCount(n)} 行`, countNoun(n, "row", "rows")))}
            label={pick("已生成文件", "Generated Files")}
          />
        </section>
      ) : null}
    </div>
  );
}

interface ExportRegionsProps {
  processResult: ProcessResponse;
  selectedRegions: string[];
  onRegionToggle: (code: string) => void;
  onSelectRegions: (codes: string[]) => void;
}

/** Height of a compact region row; the stylesheet gives the same. */
const EXPORT_REGION_ROW_HEIGHT = 40;

function ExportRegions({ processResult, selectedRegions, onRegionToggle, onSelectRegions }: ExportRegionsProps) {
  const { pick } = useLanguage();
  const regionRows = useMemo(() => regionRowsOf(processResult), [processResult]);
  const regionCodes = useMemo(() => regionRows.map((row) => row.code), [regionRows]);
  const selected = useMemo(() => new Set(selectedRegions), [selectedRegions]);
  const selectedCount = regionCodes.filter((code) => selected.has(code)).length;
  const total = regionRows.length;
  const countText = pick(`已显示 ${total} / ${total} 个地区`, `Showing ${total} / ${total} regions`);
  const processed = processResult.summary.processed_rows;

  return (
    <section className="data-panel">
      <div className="panel-title-row">
        <h2>{pick("选择导出地区", "Select Export Regions")}</h2>
        <span className="region-title-items">
          <RegionQuickSelect codes={regionCodes} selectedCount={selectedCount} onSelectRegions={onSelectRegions} />
          <span className="soft-tag">{countText}</span>
        </span>
      </div>
      {/* Every region in the page's own scroll: no box in a box, no "show more". */}
      <ProgressiveTable sizeClass="export-region-table page-scrolled" countText={countText} allShown>
        <table className="compact-table">
          <thead>
            <tr>
              <th>{pick("选", "Sel.")}</th>
              <th>{pick("州/地区", "State/Region")}</th>
              <th className="numeric">{pick("数量", "Count")}</th>
              <th className="numeric">{pick("占比", "Share")}</th>
            </tr>
          </thead>
          <RegionTickRows
            rows={regionRows}
            selected={selected}
            rowHeight={EXPORT_REGION_ROW_HEIGHT}
            cellCount={2}
            cells={(row) => (
              <>
                <td className="numeric">{formatCount(row.rows)}</td>
                <td className="numeric">{shareText(row.rows, processed)}</td>
              </>
            )}
            onToggle={onRegionToggle}
            onOnly={(code) => onSelectRegions([code])}
          />
        </table>
      </ProgressiveTable>
    </section>
  );
}

interface ExportActionsProps extends ExportPageProps {
  mode: ExportMode;
  format: ExportFormat;
  onModeChange: (mode: ExportMode) => void;
  onFormatChange: (format: ExportFormat) => void;
  selectedCount: number;
  totalRows: number;
  files: string[];
  /** The run has time zones: the by-zone mode and the time zone column are offered. */
  hasZones: boolean;
}

function ExportActions(props: ExportActionsProps) {
  const { pick } = useLanguage();
  const { mode, format, files, coreBlocked, exporting } = props;
  const rest = files.length - 3;
  const columns = originalColumnsOption(props.originalColumnsKept, format, props.includeOriginalColumns);
  const zoneColumn = timeZoneColumnOption(props.hasZones, format, props.includeTimeZone);
  const modes = props.hasZones ? MODES : MODES.filter(([value]) => value !== "by_time_zone");
  const buttonText = coreBlocked
    ? pick("需要更新后才能导出", "Update required before export")
    : exporting
      ? pick("正在导出...", "Exporting...")
      : pick("导出所选文件", "Export Selected Files");

  return (
    <aside className="data-panel export-action-panel">
      <section className="export-side-section">
        <h3>{pick("导出操作", "Export Action")}</h3>
        <div className="summary-strip export-summary">
          <span>{pick(`${props.selectedCount} 个地区`, countNoun(props.selectedCount, "region", "regions"))}</span>
          <span>{pick(`${formatCount(props.totalRows)} 行`, countNoun(props.totalRows, "row", "rows"))}</span>
          <span>{pick(`${formatCount(files.length)} 个文件`, countNoun(files.length, "file", "files"))}</span>
        </div>
      </section>

      <section className="export-side-section">
        <h3>{pick("将生成的文件", "Files To Generate")}</h3>
        <ul className="file-list dense">
          {files.slice(0, 3).map((file, index) => (
            <li key={index}>{file}</li>
          ))}
        </ul>
        {rest > 0 ? <p className="muted-text">{pick(`还有 ${formatCount(rest)} 个文件`, `${countNoun(rest, "more file", "more files")}`)}</p> : null}
        {columns.on ? <p className="muted-text carries-columns">{pick(...CARRIES_COLUMNS)}</p> : null}
        {zoneColumn.on ? <p className="muted-text carries-columns">{pick(...CARRIES_TIME_ZONE)}</p> : null}
      </section>

      <section className="export-side-section">
        <h3>{pick("导出设置", "Export Settings")}</h3>
        <label>
          <span>{pick("导出模式", "Export mode")}</span>
          <select value={mode} onChange={(event) => props.onModeChange(event.target.value as ExportMode)}>
            {modes.map(([value, zh, en]) => (
              <option key={value} value={value}>
                {pick(zh, en)}
              </option>
            ))}
          </select>
        </label>
        <label>
          <span>{pick("格式", "Format")}</span>
          <select value={format} onChange={(event) => props.onFormatChange(event.target.value as ExportFormat)}>
            <option value="txt">TXT</option>
            <option value="csv">CSV</option>
            <option value="xlsx" disabled>
              {pick("XLSX（即将支持）", "XLSX (coming soon)")}
            </option>
          </select>
        </label>
        <ExtraColumnBox
          label={pick("附带原始列", "Include the original columns")}
          option={columns}
          onChange={props.onIncludeOriginalColumnsChange}
        />
        {props.hasZones ? (
          <ExtraColumnBox
            label={pick("附带时区", "Include the time zone")}
            option={zoneColumn}
            onChange={props.onIncludeTimeZoneChange}
          />
        ) : null}
        {mode === "by_city" ? (
          <label className="check-line cities-by-region">
            <input
              type="checkbox"
              checked={props.citiesByRegion}
              onChange={(event) => props.onCitiesByRegionChange(event.target.checked)}
            />
            {pick("同名城市按州分开", "Keep same-named cities of different regions apart")}
          </label>
        ) : null}
        <div className="folder-field">
          <span>{pick("输出目录", "Output folder")}</span>
          <button type="button" className="secondary-button" onClick={props.onSelectOutputDirectory}>
            <FolderOpen size={16} aria-hidden="true" />
            {pick("选择目录", "Choose folder")}
          </button>
        </div>
        <p className="path-text" title={props.outputDir || undefined}>
          {props.outputDir || pick("尚未选择输出目录", "No output folder selected")}
        </p>
      </section>

      <StageList stages={props.exportStages} compact />

      <div className="export-action-bottom">
        <button
          type="button"
          className="primary-button action-button export-main-button"
          disabled={coreBlocked || exporting || format === "xlsx"}
          onClick={() => props.onExport({ mode, format })}
        >
          {buttonText}
        </button>
        {props.exportMessage ? <p className="success-text">{props.exportMessage}</p> : null}
        {props.exportError ? <p className="error-text">{props.exportError}</p> : null}
      </div>
    </aside>
  );
}

interface ExtraColumnBoxProps {
  label: string;
  option: OriginalColumnsOption;
  onChange: (on: boolean) => void;
}

// A disabled box shows unticked whatever is stored: ticked, it would promise columns the
// export will not carry.
function ExtraColumnBox({ label, option, onChange }: ExtraColumnBoxProps) {
  const { pick } = useLanguage();
  const reasonId = useId();
  const { enabled, on: checked } = option;
  const reason = option.reason ? pick(...option.reason) : "";
  return (
    <div className="original-columns-field">
      <label className={enabled ? "check-line" : "check-line disabled"}>
        <input
          type="checkbox"
          checked={checked}
          disabled={!enabled}
          aria-describedby={reason ? reasonId : undefined}
          onChange={(event) => onChange(event.target.checked)}
        />
        {label}
      </label>
      {reason ? (
        <p id={reasonId} className="muted-text">
          {reason}
        </p>
      ) : null}
    </div>
  );
}

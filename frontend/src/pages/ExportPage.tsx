import { useId, useMemo, useState } from "react";
import { FolderOpen } from "lucide-react";
import { formatCount, useLanguage } from "../i18n";
import { exportPlanFor } from "../state/exportPlan";
import type { ExportState } from "../state/exportFlow";
import { CARRIES_COLUMNS, originalColumnsOption } from "../state/originalColumns";
import type { ExportFormat, ExportMode, ProcessResponse } from "../types";
import { FileWindow } from "./FileWindow";
import { PageHeading } from "./PageHeading";
import { ProgressiveTable, runKeyOf, tenMore, useShownCount } from "./ProgressiveTable";
import { regionRowsOf, shareText } from "./regionRows";
import { RegionTickRow } from "./RegionTickRow";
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
  onSelectOutputDirectory: () => void;
  /** The run of `processResult` was asked to keep the original columns. */
  originalColumnsKept: boolean;
  /** The stored choice; it counts only where the box is enabled. */
  includeOriginalColumns: boolean;
  onIncludeOriginalColumnsChange: (on: boolean) => void;
  onExport: (choice: ExportChoice) => void;
}

const MODES: ReadonlyArray<[ExportMode, string, string]> = [
  ["separate", "按勾选地区分别导出", "Separate files by selected region"],
  ["merged", "勾选地区合并导出", "Merge selected regions"],
  ["by_city", "按城市分类导出", "Split by city"],
  ["by_carrier", "按运营商分类导出", "Split by carrier"],
  ["full", "导出完整结果", "Export full result"],
];

export function ExportPage(props: ExportPageProps) {
  const { processResult } = props;
  const { t, pick } = useLanguage();
  const [mode, setMode] = useState<ExportMode>("merged");
  const [format, setFormat] = useState<ExportFormat>("txt");

  // A large run has tens of thousands of city and carrier entries: the plan is
  // worked out again only when one of its inputs changes.
  const plan = useMemo(
    () => exportPlanFor(processResult, props.selectedRegions, mode, format),
    [processResult, props.selectedRegions, mode, format],
  );

  const chips = (selectedCount: number, totalRows: number, fileCount: number) => (
    <div className="summary-strip compact">
      <span>{pick(`已选 ${selectedCount} 个地区`, `${selectedCount} regions selected`)}</span>
      <span>{pick(`${formatCount(totalRows)} 行`, `${formatCount(totalRows)} rows`)}</span>
      <span>{pick(`${fileCount} 个文件`, `${fileCount} files`)}</span>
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
        />
      </div>
      {props.exportedFiles.length > 0 ? (
        <section className="data-panel">
          <div className="panel-title-row">
            <h2>{pick("已生成文件", "Generated Files")}</h2>
            <span className="soft-tag">
              {pick(`${props.exportedFiles.length} 个文件`, `${props.exportedFiles.length} files`)}
            </span>
          </div>
          <FileWindow files={props.exportedFiles} label={pick("已生成文件", "Generated Files")} />
        </section>
      ) : null}
    </div>
  );
}

interface ExportRegionsProps {
  processResult: ProcessResponse;
  selectedRegions: string[];
  onRegionToggle: (code: string) => void;
}

function ExportRegions({ processResult, selectedRegions, onRegionToggle }: ExportRegionsProps) {
  const { pick } = useLanguage();
  const regionRows = useMemo(() => regionRowsOf(processResult), [processResult]);
  const selected = useMemo(() => new Set(selectedRegions), [selectedRegions]);
  const { shown, showMore, allShown } = useShownCount(regionRows.length, runKeyOf(processResult), tenMore);
  const countText = pick(`已显示 ${shown} / ${regionRows.length} 个地区`, `Showing ${shown} / ${regionRows.length} regions`);
  const processed = processResult.summary.processed_rows;

  return (
    <section className="data-panel">
      <div className="panel-title-row">
        <h2>{pick("选择导出地区", "Select Export Regions")}</h2>
        <span className="soft-tag">{countText}</span>
      </div>
      <ProgressiveTable
        sizeClass="export-region-table"
        countText={countText}
        allShown={allShown}
        moreLabel={pick("显示更多地区", "Show more regions")}
        onMore={showMore}
      >
        <table className="compact-table">
          <thead>
            <tr>
              <th>{pick("选", "Sel.")}</th>
              <th>{pick("州/地区", "State/Region")}</th>
              <th className="numeric">{pick("数量", "Count")}</th>
              <th className="numeric">{pick("占比", "Share")}</th>
            </tr>
          </thead>
          <tbody>
            {regionRows.slice(0, shown).map((row) => (
              <RegionTickRow key={row.code} code={row.code} checked={selected.has(row.code)} onToggle={onRegionToggle}>
                <td className="numeric">{formatCount(row.rows)}</td>
                <td className="numeric">{shareText(row.rows, processed)}</td>
              </RegionTickRow>
            ))}
          </tbody>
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
}

function ExportActions(props: ExportActionsProps) {
  const { pick } = useLanguage();
  const { mode, format, files, coreBlocked, exporting } = props;
  const rest = files.length - 3;
  const columns = originalColumnsOption(props.originalColumnsKept, format, props.includeOriginalColumns);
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
          <span>{pick(`${props.selectedCount} 个地区`, `${props.selectedCount} regions`)}</span>
          <span>{pick(`${formatCount(props.totalRows)} 行`, `${formatCount(props.totalRows)} rows`)}</span>
          <span>{pick(`${files.length} 个文件`, `${files.length} files`)}</span>
        </div>
      </section>

      <section className="export-side-section">
        <h3>{pick("将生成的文件", "Files To Generate")}</h3>
        <ul className="file-list dense">
          {files.slice(0, 3).map((file, index) => (
            <li key={index}>{file}</li>
          ))}
        </ul>
        {rest > 0 ? <p className="muted-text">{pick(`还有 ${rest} 个文件`, `${rest} more files`)}</p> : null}
        {columns.on ? <p className="muted-text carries-columns">{pick(...CARRIES_COLUMNS)}</p> : null}
      </section>

      <section className="export-side-section">
        <h3>{pick("导出设置", "Export Settings")}</h3>
        <label>
          <span>{pick("导出模式", "Export mode")}</span>
          <select value={mode} onChange={(event) => props.onModeChange(event.target.value as ExportMode)}>
            {MODES.map(([value, zh, en]) => (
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
        <OriginalColumnsBox
          enabled={columns.enabled}
          checked={columns.on}
          reason={columns.reason ? pick(...columns.reason) : ""}
          onChange={props.onIncludeOriginalColumnsChange}
        />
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

interface OriginalColumnsBoxProps {
  enabled: boolean;
  checked: boolean;
  /** Why the box is disabled; empty when it is not. */
  reason: string;
  onChange: (on: boolean) => void;
}

// A disabled box shows unticked whatever is stored: ticked, it would promise columns the
// export will not carry.
function OriginalColumnsBox({ enabled, checked, reason, onChange }: OriginalColumnsBoxProps) {
  const { pick } = useLanguage();
  const reasonId = useId();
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
        {pick("附带原始列", "Include the original columns")}
      </label>
      {reason ? (
        <p id={reasonId} className="muted-text">
          {reason}
        </p>
      ) : null}
    </div>
  );
}

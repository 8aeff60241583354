import { useMemo } from "react";
import { formatCount, regionLabel, useLanguage } from "../i18n";
import { runHasTimeZones } from "../state/zoneNames";
import type { CallingHours, LocalTimes, ProcessResponse } from "../types";
import { countryText } from "./country";
import { rowStatusText } from "./displayWords";
import { regionRowsOf } from "./regionRows";
import { CarrierStatsPanel } from "./CarrierStatsPanel";
import { CityStatsPanel } from "./CityStatsPanel";
import { RegionMapPanel } from "./RegionMapPanel";
import { RegionQuickSelect } from "./RegionQuickSelect";
import { RegionTickRows } from "./RegionTickRow";
import { PageHeading } from "./PageHeading";
import { ProgressiveTable, runKeyOf, useShownCount } from "./ProgressiveTable";
import { TimeZonePanel } from "./TimeZonePanel";

export interface ResultsPageProps {
  processResult: ProcessResponse | null;
  /** Selected codes in the order of processResult.region_stats. */
  selectedRegions: string[];
  onRegionToggle: (code: string) => void;
  /** Replaces the whole selection: all, none or one region. */
  onSelectRegions: (codes: string[]) => void;
  onClearCurrentData: () => void;
  /** The window the time-zone panel counts callable numbers in. */
  callingHours: CallingHours;
  /** Absent where the shell cannot tell the local times. */
  getLocalTimes?: (hours: CallingHours) => Promise<LocalTimes>;
}

/** Preview rows grow 10, 20, 40, 60 ...: to 20 first, then by 20. */
export const previewMore = (shown: number) => (shown < 20 ? 20 : shown + 20);

/** Height of a region row; the stylesheet gives the same. */
const REGION_ROW_HEIGHT = 42;

export function ResultsPage({
  processResult,
  selectedRegions,
  onRegionToggle,
  onSelectRegions,
  onClearCurrentData,
  callingHours,
  getLocalTimes,
}: ResultsPageProps) {
  const { t, pick, language } = useLanguage();
  const regionRows = useMemo(() => regionRowsOf(processResult), [processResult]);
  const previewRows = useMemo(
    () =>
      (processResult?.preview ?? []).map(({ raw, standard, region, city, carrier, status }) => ({
        raw,
        standard,
        region,
        city,
        carrier,
        status,
      })),
    [processResult],
  );
  const selected = useMemo(() => new Set(selectedRegions), [selectedRegions]);
  const regionCodes = useMemo(() => regionRows.map((row) => row.code), [regionRows]);
  const runKey = runKeyOf(processResult);
  const preview = useShownCount(previewRows.length, runKey, previewMore);

  const clearButton = (
    <button type="button" className="secondary-button danger-button" onClick={onClearCurrentData}>
      {t("clearCurrentData")}
    </button>
  );

  if (!processResult) {
    return (
      <div className="page-stack">
        <PageHeading eyebrow={t("results")} title={pick("处理摘要", "Processing Summary")}>
          {clearButton}
        </PageHeading>
        <section className="data-panel empty-state">
          <h2>{pick("暂无处理结果，请先导入号码并开始识别。", "No result yet. Import numbers and start recognition first.")}</h2>
          <p>
            {pick(
              "启动后不会自动载入上次预览、地区统计或导出选择。完成一次识别后，这里只展示当前任务的数据。",
              "The app does not load previous previews, region statistics, or export selections on startup. This page only shows the current task.",
            )}
          </p>
        </section>
      </div>
    );
  }

  const { summary } = processResult;
  const metrics: Array<[string, number]> = [
    [pick("总行数", "Total rows"), summary.total_rows],
    [pick("识别成功", "Matched"), summary.success],
    [pick("未识别", "Unknown"), summary.unknown],
    [pick("无效号码", "Invalid"), summary.invalid],
    [pick("重复已移除", "Duplicates removed"), summary.duplicates_removed],
  ];
  const chips = [
    pick(
      "中文地区名称仅用于软件内区分展示，导出文件不会一并导出中文名称。",
      "Localized region names are only for in-app display. Exports use stable codes.",
    ),
    pick("国家：号码所属国家", "Country: number country"),
    pick("州/地区：号码段登记州或地区", "State/region: registered number block region"),
    pick("城市：号码登记城市，不代表客户当前所在地", "City: registered city, not the customer current location"),
    pick("运营商：号码所属/登记运营商", "Carrier: registered carrier"),
  ];
  const previewCount = pick(
    `已显示 ${preview.shown} / ${previewRows.length} 条`,
    `Showing ${preview.shown} / ${previewRows.length}`,
  );
  const orDash = (text: string) => (text ? text : "-");

  return (
    <div className="page-stack">
      <PageHeading eyebrow={t("results")} title={pick("真实处理摘要", "Processing Summary")}>
        <span className="soft-tag">{pick("结果预览", "Preview")}</span>
        {clearButton}
      </PageHeading>

      <div className="field-help compact-help">
        {chips.map((chip) => (
          <span key={chip}>{chip}</span>
        ))}
      </div>

      <div className="metric-grid five">
        {metrics.map(([label, value]) => (
          <div className="metric-card" key={label}>
            <span>{label}</span>
            <strong>{formatCount(value)}</strong>
          </div>
        ))}
      </div>

      <section className="data-panel">
        <div className="panel-title-row">
          <h2>{pick("按州/地区统计", "State/Region Statistics")}</h2>
          <RegionQuickSelect codes={regionCodes} selectedCount={selected.size} onSelectRegions={onSelectRegions} />
        </div>
        {/* Every region in the page's own scroll: no box in a box, no "show more". */}
        <ProgressiveTable
          sizeClass="result-region-table page-scrolled"
          countText={pick(
            `已显示 ${regionRows.length} / ${regionRows.length} 个地区`,
            `Showing ${regionRows.length} / ${regionRows.length} regions`,
          )}
          allShown
        >
          <table>
            <thead>
              <tr>
                <th>{pick("选择", "Select")}</th>
                <th>{pick("州/地区", "State/Region")}</th>
                <th className="numeric">{pick("总数", "Total")}</th>
                <th className="numeric">{pick("识别成功", "Matched")}</th>
                <th className="numeric">{pick("未识别", "Unknown")}</th>
                <th className="numeric">{pick("无效", "Invalid")}</th>
              </tr>
            </thead>
            <RegionTickRows
              rows={regionRows}
              selected={selected}
              rowHeight={REGION_ROW_HEIGHT}
              cellCount={4}
              cells={(row) => (
                <>
                  <td className="numeric">{formatCount(row.rows)}</td>
                  <td className="numeric">{formatCount(row.success)}</td>
                  <td className="numeric">{formatCount(row.unknown)}</td>
                  <td className="numeric">{formatCount(row.invalid)}</td>
                </>
              )}
              onToggle={onRegionToggle}
              onOnly={(code) => onSelectRegions([code])}
            />
          </table>
        </ProgressiveTable>
      </section>

      <RegionMapPanel
        processResult={processResult}
        selected={selected}
        onRegionToggle={onRegionToggle}
        onRegionOnly={(code) => onSelectRegions([code])}
      />

      {runHasTimeZones(processResult) ? (
        <TimeZonePanel processResult={processResult} callingHours={callingHours} getLocalTimes={getLocalTimes} />
      ) : null}

      <CityStatsPanel processResult={processResult} />
      <CarrierStatsPanel processResult={processResult} />

      <section className="data-panel">
        <div className="panel-title-row">
          <h2>{pick("结果预览", "Result Preview")}</h2>
          <span className="soft-tag">{previewCount}</span>
        </div>
        <ProgressiveTable
          sizeClass="result-preview-table"
          countText={previewCount}
          allShown={preview.allShown}
          moreLabel={pick("显示更多结果", "Show more results")}
          onMore={preview.showMore}
        >
          <table>
            <thead>
              <tr>
                <th>{pick("原始号码", "Raw Number")}</th>
                <th>{pick("标准号码", "Standard Number")}</th>
                <th title={pick("国家：号码所属国家", "Country: number country")}>{pick("国家", "Country")}</th>
                <th title={pick("州/地区：按号码段登记信息区分", "State/region by registered number block")}>
                  {pick("州/地区", "State/Region")}
                </th>
                <th title={pick("城市：号码登记城市，不代表客户当前所在地", "Registered city, not customer current location")}>
                  {pick("城市", "City")}
                </th>
                <th title={pick("运营商：号码所属/登记运营商", "Registered carrier")}>{pick("运营商", "Carrier")}</th>
                <th className="centered">{pick("识别状态", "Status")}</th>
              </tr>
            </thead>
            <tbody>
              {previewRows.slice(0, preview.shown).map((row, index) => (
                <tr key={index}>
                  <td>{row.raw}</td>
                  <td>{orDash(row.standard)}</td>
                  <td>{countryText(row.region, language)}</td>
                  <td>{regionLabel(row.region, language)}</td>
                  <td>{orDash(row.city)}</td>
                  <td>{orDash(row.carrier)}</td>
                  <td className="centered">
                    <span className={`state-tag ${row.status}`}>{rowStatusText(row.status, language)}</span>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </ProgressiveTable>
      </section>
    </div>
  );
}

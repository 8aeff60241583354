import { RefreshCw } from "lucide-react";
import { useLanguage } from "../i18n";
import type {
  CallingHours,
  DatabaseInfo,
  ReferenceReportKind,
  ReferenceUpdateRequest,
  ReferenceUpdateResponse,
  ThemeId,
  VersionInfo,
} from "../types";
import { UI_VERSION } from "../update/version";
import { PageHeading } from "./PageHeading";
import { CallingHoursPanel } from "./CallingHoursPanel";
import { ReferenceDataPanel } from "./ReferenceDataPanel";
import { THEMES } from "./themes";

export interface SettingsPageProps {
  themeId: ThemeId;
  versionInfo: VersionInfo;
  /** Of the reference data in use; "" while not known yet. */
  databaseDate: string;
  /** What the backend last said of the table; null until it has. */
  tableInfo: DatabaseInfo | null;
  hasResults: boolean;
  /** A run or an export is under way. */
  jobRunning: boolean;
  canUpdateReferenceData: boolean;
  canUseBundledReferenceData: boolean;
  /** The stored calling hours; a change is stored by the root. */
  callingHours: CallingHours;
  onCallingHoursChange: (hours: CallingHours) => void;
  onThemeChange: (themeId: ThemeId) => void;
  onCheckVersion: () => void;
  onClearCurrentData: () => void;
  onSelectReferenceReport: (kind: ReferenceReportKind) => Promise<string>;
  /** Rejects with the backend's text; the app's state is then as it was. */
  onUpdateReferenceData: (request: ReferenceUpdateRequest) => Promise<ReferenceUpdateResponse>;
  onUseBundledReferenceData: () => Promise<DatabaseInfo>;
}

/** A member of the service's record, or the fallback where it has none. */
function shown(value: unknown, fallback: string): string {
  if (typeof value === "string" && value !== "") return value;
  if (typeof value === "number") return String(value);
  return fallback;
}

export function SettingsPage({
  themeId,
  versionInfo,
  databaseDate,
  tableInfo,
  hasResults,
  jobRunning,
  canUpdateReferenceData,
  canUseBundledReferenceData,
  callingHours,
  onCallingHoursChange,
  onThemeChange,
  onCheckVersion,
  onClearCurrentData,
  onSelectReferenceReport,
  onUpdateReferenceData,
  onUseBundledReferenceData,
}: SettingsPageProps) {
  const { t, pick } = useLanguage();
  const ownVersion = `v${UI_VERSION}`;
  return (
    <div className="page-stack">
      <PageHeading eyebrow={t("settings")} title={pick("版本、数据库和皮肤设置", "Version, Database, and Theme Settings")} />

      <section className="split-panel">
        <div className="data-panel">
          <h2>{pick("程序更新", "Program Update")}</h2>
          <div className="version-lines">
            <div>
              {t("currentVersion")}: {ownVersion}
            </div>
            <div>
              {pick("更新状态", "Update status")}:{" "}
              {versionInfo.must_update === true
                ? pick("必须更新后继续使用", "Update required before use")
                : pick("已是可用版本", "Available version")}
            </div>
            <div>
              {pick("最新版本", "Latest version")}: {shown(versionInfo.latest_version, ownVersion)}
            </div>
            <div>
              {pick("最低可用版本", "Minimum version")}: {shown(versionInfo.minimum_version, ownVersion)}
            </div>
          </div>
          <button type="button" className="primary-button" onClick={onCheckVersion}>
            <RefreshCw size={16} aria-hidden="true" />
            {t("checkUpdate")}
          </button>
        </div>
        <ReferenceDataPanel
          databaseDate={databaseDate}
          tableInfo={tableInfo}
          hasResults={hasResults}
          jobRunning={jobRunning}
          canUpdate={canUpdateReferenceData}
          canUseBundled={canUseBundledReferenceData}
          onSelectReport={onSelectReferenceReport}
          onUpdate={onUpdateReferenceData}
          onUseBundled={onUseBundledReferenceData}
        />
      </section>

      <CallingHoursPanel callingHours={callingHours} onChange={onCallingHoursChange} />

      <section className="data-panel cleanup-panel">
        <div>
          <h2>{pick("隐私清理", "Privacy Cleanup")}</h2>
          <p>
            {pick(
              "清除当前导入的文件、处理结果、结果预览、导出勾选、导出结果和进度状态。",
              "Clears the current imported file, the processing result, the preview, the export selection, the export result, and the progress state.",
            )}
          </p>
          <p>
            {pick(
              "导入日志、皮肤主题和内置的更新服务设置会保留。",
              "The import log, the theme, and the built-in update service are kept.",
            )}
          </p>
        </div>
        <button type="button" className="secondary-button danger-button" onClick={onClearCurrentData}>
          {t("clearCurrentData")}
        </button>
      </section>

      <section className="data-panel">
        <h2>{pick("皮肤/主题选择", "Skin / Theme")}</h2>
        <div className="theme-grid">
          {THEMES.map((theme) => (
            <button
              type="button"
              key={theme.id}
              className={theme.id === themeId ? "theme-card active" : "theme-card"}
              aria-pressed={theme.id === themeId}
              onClick={() => onThemeChange(theme.id)}
            >
              <span className={`theme-swatch ${theme.id}`} aria-hidden="true" />
              <strong>{theme.name}</strong>
              <span className="theme-description">{theme.description}</span>
            </button>
          ))}
        </div>
      </section>
    </div>
  );
}

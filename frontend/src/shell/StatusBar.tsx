// The bar across the top of the frame: version, reference data date, language switch and help.
import { CircleHelp, Database } from "lucide-react";
import { LANGUAGES, useLanguage } from "../i18n";
import type { VersionInfo } from "../types";
import { shownDataDate } from "../state/databaseDate";
import { UI_VERSION } from "../update/version";

export interface StatusBarProps {
  versionInfo: VersionInfo;
  /** Of the reference data in use; "" while not known yet. */
  databaseDate: string;
  onOpenHelp: () => void;
}

function textOr(value: unknown, fallback: string): string {
  return typeof value === "string" && value !== "" ? value : fallback;
}

export function StatusBar({ versionInfo, databaseDate, onOpenHelp }: StatusBarProps) {
  const { language, setLanguage, t } = useLanguage();
  return (
    <header className="status-bar">
      <span className="status-pill">
        {t("currentVersion")}: {textOr(versionInfo.latest_version, `v${UI_VERSION}`)}
      </span>
      <span className="status-pill ok">
        <Database size={14} aria-hidden="true" />
        {t("databaseLabel")}: {shownDataDate(databaseDate)}
      </span>
      <button type="button" className="ghost-button inline" onClick={onOpenHelp}>
        <CircleHelp size={14} aria-hidden="true" />
        {t("helpCenter")}
      </button>
      <div className="language-switch" role="group" aria-label={t("language")}>
        {LANGUAGES.map((option) => (
          <button
            key={option.code}
            type="button"
            className={option.code === language ? "flag-button active" : "flag-button"}
            title={option.label}
            aria-label={option.label}
            aria-pressed={option.code === language}
            onClick={() => setLanguage(option.code)}
          >
            {option.flag}
          </button>
        ))}
      </div>
    </header>
  );
}

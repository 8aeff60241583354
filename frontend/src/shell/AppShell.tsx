// The frame around every page: the sidebar with brand and navigation, the status bar and the content.
import type { ReactNode } from "react";
import logoUrl from "../assets/logo.png";
import { useLanguage } from "../i18n";
import type { PageId, VersionInfo } from "../types";
import { NAV_ENTRIES } from "./navigation";
import { StatusBar } from "./StatusBar";

export interface AppShellProps {
  activePage: PageId;
  onPageChange: (page: PageId) => void;
  versionInfo: VersionInfo;
  databaseDate: string;
  onOpenHelp: () => void;
  children?: ReactNode;
}

export function AppShell({ activePage, onPageChange, versionInfo, databaseDate, onOpenHelp, children }: AppShellProps) {
  const { t } = useLanguage();
  return (
    <div className="app-shell">
      <aside className="sidebar">
        <div className="brand-block">
          <img className="brand-logo" src={logoUrl} alt="" />
          <div>
            <strong>{t("brandName")}</strong>
            <span>{t("brandSubtitle")}</span>
          </div>
        </div>
        <nav className="nav-list">
          {NAV_ENTRIES.map(({ id, labelKey, icon: Icon }) => (
            <button
              key={id}
              type="button"
              className={id === activePage ? "nav-item active" : "nav-item"}
              aria-current={id === activePage ? "page" : undefined}
              onClick={() => onPageChange(id)}
            >
              <Icon size={18} aria-hidden="true" />
              <span>{t(labelKey)}</span>
            </button>
          ))}
        </nav>
      </aside>
      <div className="main-frame">
        <StatusBar versionInfo={versionInfo} databaseDate={databaseDate} onOpenHelp={onOpenHelp} />
        <main className="content-frame">{children}</main>
      </div>
    </div>
  );
}

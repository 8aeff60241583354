import type { ThemeId, VersionInfo } from "../types";

export interface SettingsPageProps {
  themeId: ThemeId;
  versionInfo: VersionInfo;
  onThemeChange: (themeId: ThemeId) => void;
  onCheckVersion: () => void;
  onClearCurrentData: () => void;
}

export function SettingsPage(_props: SettingsPageProps) {
  return <div className="page-stack">SettingsPage</div>;
}

// The settings page's panel of the number table in use, with the ways to change it.
import { DatabaseZap, RotateCcw } from "lucide-react";
import { useId, useState } from "react";
import { errorText } from "../bridge/errors";
import { formatCount, useLanguage } from "../i18n";
import { TableChangeConfirm } from "../shell/Modal";
import { shownDataDate } from "../state/databaseDate";
import type { DatabaseInfo, ReferenceReportKind, ReferenceUpdateRequest, ReferenceUpdateResponse } from "../types";
import { ReferenceUpdateForm } from "./ReferenceUpdateForm";

export interface ReferenceDataPanelProps {
  /** Of the reference data in use; "" while not known yet. */
  databaseDate: string;
  /** What the backend last said of the table; null until it has. */
  tableInfo: DatabaseInfo | null;
  hasResults: boolean;
  /** A run or an export is under way; the table must not change beneath it. */
  jobRunning: boolean;
  canUpdate: boolean;
  canUseBundled: boolean;
  onSelectReport: (kind: ReferenceReportKind) => Promise<string>;
  onUpdate: (request: ReferenceUpdateRequest) => Promise<ReferenceUpdateResponse>;
  onUseBundled: () => Promise<DatabaseInfo>;
}

export function ReferenceDataPanel({
  databaseDate,
  tableInfo,
  hasResults,
  jobRunning,
  canUpdate,
  canUseBundled,
  onSelectReport,
  onUpdate,
  onUseBundled,
}: ReferenceDataPanelProps) {
  const { language, pick, t } = useLanguage();
  const reasonId = useId();
  const [formOpen, setFormOpen] = useState(false);
  const [confirmingBundled, setConfirmingBundled] = useState(false);
  const [switching, setSwitching] = useState(false);
  const [bundledError, setBundledError] = useState("");
  const [bundledDone, setBundledDone] = useState(false);

  const entries = tableInfo?.entries;
  const userTable = tableInfo?.user_table;

  const useBundled = async () => {
    const lang = language;
    setConfirmingBundled(false);
    setBundledError("");
    setBundledDone(false);
    setSwitching(true);
    try {
      await onUseBundled();
      setBundledDone(true);
    } catch (failure) {
      setBundledError(errorText(failure, lang));
    } finally {
      setSwitching(false);
    }
  };

  const askBundled = () => (hasResults ? setConfirmingBundled(true) : void useBundled());

  const openForm = () => {
    setBundledError("");
    setBundledDone(false);
    setFormOpen(true);
  };

  const reason = !canUpdate
    ? pick("此版本的桌面程序不能更新号码数据。", "This version of the desktop program cannot update the number data.")
    : jobRunning
      ? pick("识别或导出进行中，结束后才能更换号码数据。", "A recognition or export is running; the number data can be changed once it has finished.")
      : "";

  return (
    <>
      <div className="data-panel">
        <h2>{pick("接口数据库", "API Database")}</h2>
        <div className="version-lines">
          <div>
            {t("databaseLabel")}: {shownDataDate(databaseDate)}
          </div>
          {typeof entries === "number" && entries > 0 && (
            <div>
              {pick("号码段条目", "NPA-NXX entries")}: {formatCount(entries)}
            </div>
          )}
          {typeof userTable === "boolean" && (
            <div>
              {pick("数据来源", "Source")}:{" "}
              {userTable
                ? pick("已更新的号码数据（用户数据文件夹）", "your updated number data (in your data folder)")
                : pick("随附数据", "the data that came with Tessaly")}
            </div>
          )}
          <div>{pick("数据库每 2 天自动检查更新", "Database checks for updates every 2 days automatically")}</div>
        </div>
        <span className="status-pill ok compact">{pick("绿色状态：可用", "Green status: available")}</span>
        <div className="reference-data-actions">
          <button
            type="button"
            className="secondary-button"
            disabled={reason !== "" || switching}
            aria-describedby={reason ? reasonId : undefined}
            onClick={openForm}
          >
            <DatabaseZap size={16} aria-hidden="true" />
            {t("updateNumberData")}
          </button>
          {userTable === true && canUseBundled && (
            <button type="button" className="secondary-button" disabled={jobRunning || switching} onClick={askBundled}>
              <RotateCcw size={16} aria-hidden="true" />
              {t("useBundledData")}
            </button>
          )}
        </div>
        {reason && (
          <p className="muted-text reference-data-reason" id={reasonId}>
            {reason}
          </p>
        )}
        {bundledDone && (
          <p className="success-text reference-data-message" role="status">
            {pick("已改用随附数据，立即生效。", "The data that came with Tessaly is in use now.")}
          </p>
        )}
        {bundledError && (
          <p className="error-text reference-data-message" role="alert">
            {bundledError}
          </p>
        )}
      </div>
      {formOpen && (
        <ReferenceUpdateForm
          hasResults={hasResults}
          onSelectReport={onSelectReport}
          onUpdate={onUpdate}
          onClose={() => setFormOpen(false)}
        />
      )}
      <TableChangeConfirm
        open={confirmingBundled}
        title={t("useBundledData")}
        onClose={() => setConfirmingBundled(false)}
        onConfirm={() => void useBundled()}
      />
    </>
  );
}

// The dialog that builds a new number table from the administrators' reports.
import { FileUp, LoaderCircle, TriangleAlert } from "lucide-react";
import { useState } from "react";
import { errorText } from "../bridge/errors";
import { formatCount, useLanguage } from "../i18n";
import { Modal, TableChangeConfirm } from "../shell/Modal";
import { dataDateOr } from "../state/databaseDate";
import { fileNameOf } from "../state/importLog";
import type { TextPair } from "../state/originalColumns";
import type { ReferenceReportKind, ReferenceUpdateRequest, ReferenceUpdateResponse } from "../types";

export interface ReferenceUpdateFormProps {
  /** The current results would be dropped: ask before building. */
  hasResults: boolean;
  onSelectReport: (kind: ReferenceReportKind) => Promise<string>;
  onUpdate: (request: ReferenceUpdateRequest) => Promise<ReferenceUpdateResponse>;
  onClose: () => void;
}

/** In the order the user finds them on the administrators' sites; the area-code report only adds time zones. */
const REPORTS: readonly { kind: ReferenceReportKind; label: TextPair; hint: TextPair }[] = [
  { kind: "nanpa", label: ["NANPA 已使用号段（.zip）", "NANPA utilised codes (.zip)"], hint: ["必需", "Required"] },
  { kind: "cnac", label: ["CNAC 号段状态文件（.csv）", "CNAC status file (.csv)"], hint: ["必需", "Required"] },
  { kind: "npa", label: ["NANPA 区号报告（.csv）", "NANPA area-code report (.csv)"], hint: ["可选，用于时区", "Optional, for the time zones"] },
];

const NONE_CHOSEN: Record<ReferenceReportKind, string> = { nanpa: "", cnac: "", npa: "" };

export function ReferenceUpdateForm({ hasResults, onSelectReport, onUpdate, onClose }: ReferenceUpdateFormProps) {
  const { language, pick } = useLanguage();
  const [paths, setPaths] = useState(NONE_CHOSEN);
  // One file dialog at a time: a second click must not open another over it.
  const [asking, setAsking] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [building, setBuilding] = useState(false);
  const [error, setError] = useState("");
  const [answer, setAnswer] = useState<ReferenceUpdateResponse | null>(null);

  const idle = !asking && !building;
  const ready = idle && paths.nanpa !== "" && paths.cnac !== "";

  const choose = async (kind: ReferenceReportKind) => {
    const lang = language;
    setError("");
    setAsking(true);
    try {
      const path = await onSelectReport(kind);
      // A cancelled dialog keeps what was chosen before.
      if (path) setPaths((chosen) => ({ ...chosen, [kind]: path }));
    } catch (failure) {
      setError(errorText(failure, lang));
    } finally {
      setAsking(false);
    }
  };

  const build = async () => {
    const lang = language;
    setConfirming(false);
    setError("");
    setBuilding(true);
    const request: ReferenceUpdateRequest = { nanpa_zip: paths.nanpa, cnac_csv: paths.cnac };
    if (paths.npa) request.npa_report = paths.npa;
    try {
      setAnswer(await onUpdate(request));
    } catch (failure) {
      // The chosen files stay, so that the user can replace the one the backend names.
      setError(errorText(failure, lang));
    } finally {
      setBuilding(false);
    }
  };

  const start = () => (hasResults ? setConfirming(true) : void build());

  return (
    <>
      <Modal open title={pick("更新号码数据", "Update the number data")} onClose={onClose} closeDisabled={building}>
        <div className="reference-update-body">
          {answer ? (
            <>
              <p className="success-text" role="status">
                {pick("号码数据已更新，新数据已立即生效。", "The number data is updated and in use now.")}
              </p>
              <div className="version-lines reference-update-result">
                <div>
                  {pick("数据日期", "Data date")}: {answer.database_date}
                </div>
                <div>
                  {pick("号码段条目", "NPA-NXX entries")}: {formatCount(answer.entries)}
                </div>
                <div>
                  {pick("此前数据日期", "Previous data date")}: {dataDateOr(answer.previous_date)}
                </div>
              </div>
              <div className="reference-update-actions">
                <button type="button" className="primary-button" autoFocus onClick={onClose}>
                  {pick("完成", "Done")}
                </button>
              </div>
            </>
          ) : (
            <>
              <p className="muted-text">
                {pick(
                  "请选择从号码管理机构网站下载的文件，保持原样，无需解压。",
                  "Choose the files as you downloaded them from the administrators' sites, unchanged and not unpacked.",
                )}
              </p>
              <ul className="reference-report-rows">
                {REPORTS.map(({ kind, label, hint }, index) => {
                  const path = paths[kind];
                  const verb = path ? pick("更换", "Change") : pick("选择", "Choose");
                  return (
                    <li key={kind} className="reference-report-row">
                      <div className="reference-report-label">
                        <strong>{pick(...label)}</strong>
                        <span className="muted-text">{pick(...hint)}</span>
                      </div>
                      <span className={path ? "path-text is-chosen" : "path-text"} title={path || undefined}>
                        {path ? fileNameOf(path) : pick("未选择", "Not chosen")}
                      </span>
                      <button
                        type="button"
                        className="secondary-button inline-action"
                        aria-label={`${verb}: ${pick(...label)}`}
                        disabled={!idle}
                        // Into the dialog at once, as a keyboard user expects.
                        autoFocus={index === 0}
                        onClick={() => void choose(kind)}
                      >
                        <FileUp size={14} aria-hidden="true" />
                        {verb}
                      </button>
                    </li>
                  );
                })}
              </ul>
              <p className="reference-update-note">
                <TriangleAlert size={16} aria-hidden="true" />
                {pick(
                  "新数据将立即生效，当前的处理结果会被清除。",
                  "The new data takes effect at once; the current results will be cleared.",
                )}
              </p>
              {building && (
                <p className="reference-update-busy" role="status">
                  <LoaderCircle size={16} aria-hidden="true" />
                  {pick("正在读取报告并生成号码表…", "Reading the reports and building the table…")}
                </p>
              )}
              {error && (
                <p className="error-text" role="alert">
                  {error}
                </p>
              )}
              <div className="reference-update-actions">
                <button type="button" className="secondary-button" disabled={building} onClick={onClose}>
                  {pick("取消", "Cancel")}
                </button>
                <button type="button" className="primary-button" disabled={!ready} onClick={start}>
                  {pick("开始更新", "Start the update")}
                </button>
              </div>
            </>
          )}
        </div>
      </Modal>
      <TableChangeConfirm
        open={confirming}
        title={pick("更换号码数据", "Change the number data")}
        onClose={() => setConfirming(false)}
        onConfirm={() => void build()}
      />
    </>
  );
}

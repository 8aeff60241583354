import { formatCount, useLanguage } from "../i18n";
import type { ImportLogEntry } from "../types";
import { exportStatusText } from "./displayWords";
import { PageHeading } from "./PageHeading";

export interface ImportLogPageProps {
  logs: ImportLogEntry[];
  onClearLogs: () => void;
}

export function ImportLogPage({ logs, onClearLogs }: ImportLogPageProps) {
  const { t, pick, language } = useLanguage();
  return (
    <div className="page-stack">
      <PageHeading eyebrow={t("importLogs")} title={pick("最近导入和识别任务", "Recent imports and recognition tasks")}>
        <span className="soft-tag">{pick("本地记录", "Local records")}</span>
        <button type="button" className="secondary-button danger-button" disabled={logs.length === 0} onClick={onClearLogs}>
          {pick("清空导入日志", "Clear Import Logs")}
        </button>
      </PageHeading>
      <section className="data-panel">
        <div className="table-wrap">
          <table className="compact-table">
            <thead>
              <tr>
                <th>{pick("文件名", "File name")}</th>
                <th>{pick("导入时间", "Import time")}</th>
                <th className="numeric">{pick("总数", "Total")}</th>
                <th className="numeric">{pick("成功", "Matched")}</th>
                <th className="numeric">{pick("未识别", "Unknown")}</th>
                <th className="numeric">{pick("无效", "Invalid")}</th>
                <th className="centered">{pick("导出状态", "Export status")}</th>
              </tr>
            </thead>
            <tbody>
              {logs.length === 0 ? (
                <tr>
                  <td className="empty-cell" colSpan={7}>
                    {pick("暂无导入记录。完成一次识别后会显示在这里。", "No import records yet. A completed recognition task will appear here.")}
                  </td>
                </tr>
              ) : (
                logs.map((entry, index) => (
                  <tr key={`${entry.id}-${index}`}>
                    <td>{entry.fileName}</td>
                    <td>{entry.importedAt}</td>
                    <td className="numeric">{formatCount(entry.total)}</td>
                    <td className="numeric">{formatCount(entry.success)}</td>
                    <td className="numeric">{formatCount(entry.unknown)}</td>
                    <td className="numeric">{formatCount(entry.invalid)}</td>
                    <td className="centered">
                      {/* Always the green tag, whatever the status says. */}
                      <span className="state-tag">{exportStatusText(entry.exportStatus, language)}</span>
                    </td>
                  </tr>
                ))
              )}
            </tbody>
          </table>
        </div>
      </section>
    </div>
  );
}

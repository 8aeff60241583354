import { useState, type CSSProperties, type DragEvent } from "react";
import { FileUp, Lock } from "lucide-react";
import { dropTargetStyle } from "../bridge/contract";
import { useLanguage } from "../i18n";
import type { NumberColumn, StageItem } from "../types";
import { PageHeading } from "./PageHeading";
import { StageList } from "./StageList";

/** The options a run starts with. */
export interface ProcessOptions {
  numberColumn: NumberColumn;
  deduplicate: boolean;
  keepOriginalColumns: boolean;
}

export interface NewProcessPageProps {
  coreBlocked: boolean;
  inputPath: string;
  processing: boolean;
  processStages: StageItem[];
  processMessage: string;
  processError: string;
  onSelectInputFile: () => void;
  onStartProcess: (options: ProcessOptions) => void;
}

const NUMBER_COLUMNS: readonly NumberColumn[] = ["auto", "first", "phone"];

export function NewProcessPage({
  coreBlocked,
  inputPath,
  processing,
  processStages,
  processMessage,
  processError,
  onSelectInputFile,
  onStartProcess,
}: NewProcessPageProps) {
  const { t, pick } = useLanguage();
  // Countries other than "us" are listed for a later release; nothing reads the choice.
  const [country, setCountry] = useState("us");
  const [numberColumn, setNumberColumn] = useState<NumberColumn>("auto");
  const [deduplicate, setDeduplicate] = useState(true);
  const [keepOriginalColumns, setKeepOriginalColumns] = useState(true);
  const [dragOver, setDragOver] = useState(false);

  // The shell reports the dropped paths; the page only shows the highlight and
  // keeps the web view from opening the file itself.
  const onDragOver = (event: DragEvent) => {
    event.preventDefault();
    setDragOver(true);
  };
  const onDragLeave = (event: DragEvent) => {
    const next = event.relatedTarget;
    if (next instanceof Node && event.currentTarget.contains(next)) return;
    setDragOver(false);
  };
  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    setDragOver(false);
  };

  const columnLabel = (column: NumberColumn) =>
    column === "auto" ? t("autoScanAllColumns") : column === "first" ? t("firstColumn") : "phone / mobile / tel";

  const startText = coreBlocked ? t("needUpdateStart") : processing ? t("processing") : t("startProcess");

  return (
    <div className="page-stack">
      <PageHeading eyebrow={t("newProcess")} title={t("newProcessTitle")}>
        <span className="soft-tag">TXT / CSV / XLSX</span>
      </PageHeading>

      <section className="wizard-card">
        <div className="steps">
          <div className="active">1 {t("importData")}</div>
          <div>2 {t("recognizeSettings")}</div>
          <div>3 {t("startRecognize")}</div>
        </div>

        <div className="form-grid">
          <label>
            <span>{t("countrySelect")}</span>
            <select value={country} onChange={(event) => setCountry(event.target.value)}>
              <option value="us">{pick("United States（美国）", "United States")}</option>
              <option value="fr">{pick("法国：即将上线", "France: reserved")}</option>
              <option value="es">{pick("西班牙：即将上线", "Spain: reserved")}</option>
            </select>
          </label>
          <label>
            <span>{t("numberColumnSelect")}</span>
            <select value={numberColumn} onChange={(event) => setNumberColumn(event.target.value as NumberColumn)}>
              {NUMBER_COLUMNS.map((column) => (
                <option key={column} value={column}>
                  {columnLabel(column)}
                </option>
              ))}
            </select>
          </label>
        </div>

        <button
          type="button"
          className={dragOver ? "drop-zone is-drag-over" : "drop-zone"}
          style={dropTargetStyle as CSSProperties}
          onClick={onSelectInputFile}
          onDragEnter={onDragOver}
          onDragOver={onDragOver}
          onDragLeave={onDragLeave}
          onDrop={onDrop}
        >
          <FileUp size={24} aria-hidden="true" />
          <strong>{inputPath ? t("selectedFile") : pick("点击选择或拖入号码文件", "Click or drop number file")}</strong>
          <span className="path-text" title={inputPath || undefined}>
            {inputPath || t("fileSupportHint")}
          </span>
        </button>

        <div className="option-row">
          <label className="check-line">
            <input type="checkbox" checked={deduplicate} onChange={(event) => setDeduplicate(event.target.checked)} />
            {t("deduplicate")}
          </label>
          <label className="check-line">
            <input
              type="checkbox"
              checked={keepOriginalColumns}
              onChange={(event) => setKeepOriginalColumns(event.target.checked)}
            />
            {t("keepOriginalColumns")}
          </label>
        </div>

        <StageList stages={processStages} />

        <button
          type="button"
          className="primary-button action-button center-action"
          disabled={coreBlocked || processing}
          onClick={() => onStartProcess({ numberColumn, deduplicate, keepOriginalColumns })}
        >
          {startText}
        </button>
        {processMessage ? <p className="success-text">{processMessage}</p> : null}
        {processError ? <p className="error-text">{processError}</p> : null}
        <p className="fine-print">
          <Lock size={14} aria-hidden="true" />
          {t("localOnly")}
        </p>
      </section>
    </div>
  );
}

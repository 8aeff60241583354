import { useLanguage } from "../i18n";
import type { StageItem } from "../types";
import { stageLabelText, stageStatusText } from "./displayWords";

interface StageListProps {
  stages: StageItem[];
  /** The export page's small boxes. */
  compact?: boolean;
}

/** Stage boxes; each carries its status word as a class so the sheet can colour it. */
export function StageList({ stages, compact = false }: StageListProps) {
  const { language } = useLanguage();
  return (
    <ol className={compact ? "workflow-progress compact-progress" : "workflow-progress"}>
      {stages.map((stage, index) => (
        <li key={stage.id} className={`progress-step ${stage.status}`} data-stage={stage.id}>
          <span className="progress-index">{index + 1}</span>
          <span className="progress-label">{stageLabelText(stage.id, stage.label, language)}</span>
          <strong>{stageStatusText(stage.status, language)}</strong>
        </li>
      ))}
    </ol>
  );
}

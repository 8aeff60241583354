import { useState, type ReactNode } from "react";
import { useLanguage } from "../i18n";

/**
 * How many rows a table shows: starts at 10 and starts again whenever runKey
 * changes; next() gives the count after one "show more".
 */
export function useShownCount(total: number, runKey: string, next: (shown: number) => number) {
  const [state, setState] = useState({ runKey, shown: 10 });
  const current = state.runKey === runKey ? state.shown : 10;
  const shown = Math.min(total, current);
  const showMore = () => setState({ runKey, shown: Math.min(total, next(current)) });
  return { shown, showMore, allShown: shown >= total };
}

/** Identity of a run for the row counts: a new path or new totals start them again. */
export function runKeyOf(result: { input_path: string; summary: { total_rows: number; processed_rows: number } } | null) {
  return result ? `${result.input_path}\n${result.summary.total_rows}\n${result.summary.processed_rows}` : "";
}

interface ProgressiveTableProps {
  /** Size class of the box: result-region-table, result-preview-table, export-region-table. */
  sizeClass: string;
  /** The footer's count text, such as "已显示 3 / 12 个地区". */
  countText: string;
  allShown: boolean;
  /** The "show more" button; a table that always shows every row has none. */
  moreLabel?: string;
  onMore?: () => void;
  /** The table itself. */
  children: ReactNode;
}

/** A table box with a fixed header and the footer laid over its lower edge. */
export function ProgressiveTable({ sizeClass, countText, allShown, moreLabel, onMore, children }: ProgressiveTableProps) {
  const { pick } = useLanguage();
  return (
    <div className={`progressive-table-shell ${sizeClass}`}>
      {/* Focusable, so the rows can be scrolled from the keyboard even in a table without controls. */}
      <div className="table-wrap progressive-table" tabIndex={0}>
        {children}
      </div>
      <div className="progressive-footer overlay">
        <span>{countText}</span>
        {allShown ? (
          <span>{pick("已显示全部", "All shown")}</span>
        ) : (
          <button type="button" className="secondary-button inline-action" onClick={onMore}>
            {moreLabel}
          </button>
        )}
      </div>
    </div>
  );
}

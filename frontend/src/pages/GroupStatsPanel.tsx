import { useId, useMemo, useState } from "react";
import { formatCount, regionLabel, useLanguage } from "../i18n";
import type { TextPair } from "../state/originalColumns";
import type { GroupStat } from "../types";
import {
  DEFAULT_GROUP_SORT,
  groupRowsOf,
  nextGroupSort,
  searchGroupRows,
  sortGroupRows,
  type GroupSort,
  type GroupSortKey,
} from "./groupRows";
import { shareText } from "./regionRows";
import { WindowedRows } from "./WindowedRows";

/** Height of the scroll box and of one row; the stylesheet gives the same sizes. */
export const GROUP_WINDOW_HEIGHT = 440;
export const GROUP_ROW_HEIGHT = 40;
/** Regions named in a row before the rest are counted. */
const REGIONS_NAMED = 3;

/** The texts that make the table a city or a carrier table. */
export interface GroupTexts {
  title: TextPair;
  nameColumn: TextPair;
  search: TextPair;
  /** No entries at all in the run. */
  none: TextPair;
  /** Entries, but none matches the search. */
  noMatch: TextPair;
  /** The count of names: Chinese measure word, English singular and plural. */
  noun: readonly [zh: string, one: string, many: string];
}

interface GroupStatsPanelProps {
  stats: readonly GroupStat[] | null | undefined;
  processedRows: number;
  texts: GroupTexts;
}

/**
 * One row per name with the regions it was found in: a carrier present in forty states
 * reads as one carrier, not as forty rows of the same name.
 */
export function GroupStatsPanel({ stats, processedRows, texts }: GroupStatsPanelProps) {
  const { pick, language } = useLanguage();
  const titleId = useId();
  const [query, setQuery] = useState("");
  const [sort, setSort] = useState<GroupSort>(DEFAULT_GROUP_SORT);
  const rows = useMemo(() => groupRowsOf(stats), [stats]);
  const sorted = useMemo(() => sortGroupRows(rows, sort), [rows, sort]);
  const found = useMemo(() => searchGroupRows(sorted, query), [sorted, query]);

  const [zhNoun, one, many] = texts.noun;
  const countTag =
    found.length === rows.length
      ? pick(`${formatCount(rows.length)} 个${zhNoun}`, `${formatCount(rows.length)} ${rows.length === 1 ? one : many}`)
      : pick(
          `${formatCount(found.length)} / ${formatCount(rows.length)} 个${zhNoun}`,
          `${formatCount(found.length)} of ${formatCount(rows.length)} ${rows.length === 1 ? one : many}`,
        );
  const columns: Array<[GroupSortKey, TextPair, boolean]> = [
    ["name", texts.nameColumn, false],
    ["regions", ["州/地区", "State/Region"], false],
    ["rows", ["号码数", "Rows"], true],
    ["share", ["占比", "Share"], true],
  ];
  const emptyText = rows.length === 0 ? pick(...texts.none) : pick(...texts.noMatch);

  const regionsText = (regions: readonly string[]) => {
    if (regions.length === 1) return regionLabel(regions[0], language);
    const named = regions.slice(0, REGIONS_NAMED).join(", ");
    const rest = regions.length - REGIONS_NAMED;
    return rest > 0 ? `${named} +${rest}` : named;
  };

  return (
    <section className="data-panel group-stats-panel" aria-labelledby={titleId}>
      <div className="panel-title-row">
        <h2 id={titleId}>{pick(...texts.title)}</h2>
        <span className="soft-tag">{countTag}</span>
      </div>
      <label className="group-search">
        <span>{pick(...texts.search)}</span>
        <input type="search" value={query} onChange={(event) => setQuery(event.target.value)} />
      </label>
      <div
        className="table-wrap group-stats-window"
        tabIndex={0}
        role="region"
        aria-labelledby={titleId}
      >
        <table className="compact-table">
          <thead>
            <tr>
              {columns.map(([key, label, numeric]) => (
                <th
                  key={key}
                  className={numeric ? "numeric" : undefined}
                  aria-sort={sort.key === key ? (sort.descending ? "descending" : "ascending") : undefined}
                >
                  <button type="button" className="sort-button" onClick={() => setSort((now) => nextGroupSort(now, key))}>
                    {pick(...label)}
                    <span className="sort-mark" aria-hidden="true">
                      {sort.key === key ? (sort.descending ? "▼" : "▲") : ""}
                    </span>
                  </button>
                </th>
              ))}
            </tr>
          </thead>
          {found.length === 0 ? (
            <tbody>
              <tr>
                <td className="empty-cell" colSpan={columns.length}>
                  {emptyText}
                </td>
              </tr>
            </tbody>
          ) : (
            <WindowedRows
              count={found.length}
              columns={columns.length}
              rowHeight={GROUP_ROW_HEIGHT}
              inOwnBox
              viewHeight={GROUP_WINDOW_HEIGHT}
              renderRow={(index) => {
                const row = found[index];
                return (
                  <tr key={row.name}>
                    <td className="group-name">{row.name}</td>
                    <td title={row.regions.length > 1 ? row.regions.map((code) => regionLabel(code, language)).join(", ") : undefined}>
                      {regionsText(row.regions)}
                    </td>
                    <td className="numeric">{formatCount(row.rows)}</td>
                    <td className="numeric">{shareText(row.rows, processedRows)}</td>
                  </tr>
                );
              }}
            />
          )}
        </table>
      </div>
    </section>
  );
}

// The city and carrier tables' rows: the backend counts a name once per region, the
// tables once per name, with the regions it was found in.
import type { GroupStat } from "../types";
import { codePointOrder } from "../state/exportPlan";

export interface GroupRow {
  name: string;
  /** Region codes, the one with the most rows first. */
  regions: string[];
  rows: number;
}

export type GroupSortKey = "name" | "regions" | "rows" | "share";

export interface GroupSort {
  key: GroupSortKey;
  descending: boolean;
}

export const DEFAULT_GROUP_SORT: GroupSort = { key: "rows", descending: true };

/** A name first sorts ascending; counts first sort with the largest on top. */
export function nextGroupSort(current: GroupSort, key: GroupSortKey): GroupSort {
  if (current.key === key) return { key, descending: !current.descending };
  return { key, descending: key !== "name" };
}

const nameOrder = new Intl.Collator();

export function groupRowsOf(stats: readonly GroupStat[] | null | undefined): GroupRow[] {
  const byName = new Map<string, { rows: number; regions: Map<string, number> }>();
  for (const { name, region, rows } of stats ?? []) {
    let group = byName.get(name);
    if (!group) {
      group = { rows: 0, regions: new Map() };
      byName.set(name, group);
    }
    group.rows += rows;
    group.regions.set(region, (group.regions.get(region) ?? 0) + rows);
  }
  return [...byName].map(([name, group]) => ({
    name,
    rows: group.rows,
    regions: [...group.regions]
      .sort(([a, rowsA], [b, rowsB]) => rowsB - rowsA || codePointOrder(a, b))
      .map(([code]) => code),
  }));
}

/** Sorted by the key, ties by name, so equal counts keep a stable, readable order. */
export function sortGroupRows(rows: readonly GroupRow[], { key, descending }: GroupSort): GroupRow[] {
  const sign = descending ? -1 : 1;
  const byKey = (a: GroupRow, b: GroupRow): number => {
    switch (key) {
      case "name":
        return nameOrder.compare(a.name, b.name);
      case "regions":
        return a.regions.length - b.regions.length || codePointOrder(a.regions.join(","), b.regions.join(","));
      case "rows":
      case "share":
        return a.rows - b.rows;
    }
  };
  return [...rows].sort((a, b) => sign * byKey(a, b) || nameOrder.compare(a.name, b.name));
}

/**
 * Rows whose name holds the search text, letter case aside, or that were found in the
 * region the text names ("il" finds Springfield, IL as well as every "Hill").
 */
export function searchGroupRows(rows: readonly GroupRow[], query: string): readonly GroupRow[] {
  const text = query.trim().toLocaleLowerCase();
  if (!text) return rows;
  const code = text.toUpperCase();
  return rows.filter((row) => row.name.toLocaleLowerCase().includes(text) || row.regions.includes(code));
}

import type { ProcessResponse, RegionStat } from "../types";

/** A region of the run as the tables show it: the backend's ratio is left out. */
export type RegionRow = Omit<RegionStat, "ratio">;

/** The run's region statistics in the backend's order, without the ratio. */
export function regionRowsOf(result: ProcessResponse | null): RegionRow[] {
  return (result?.region_stats ?? []).map(({ code, name, rows, success, unknown, invalid }) => ({
    code,
    name,
    rows,
    success,
    unknown,
    invalid,
  }));
}

/**
 * A region's share of the kept rows with one decimal, halves rounded up: 1 of 3
 * gives "33.3%". Worked in whole tenths so that 0.35 % does not become 0.3 %.
 */
export function shareText(rows: number, processedRows: number): string {
  if (!(processedRows > 0)) return "0.0%";
  const tenths = Math.round((rows * 1000) / processedRows);
  return `${Math.trunc(tenths / 10)}.${Math.abs(tenths % 10)}%`;
}

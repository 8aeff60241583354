import type { ProcessResponse } from "../types";

export interface RegionRow {
  code: string;
  name: string;
  rows: number;
  success: number;
  unknown: number;
  invalid: number;
}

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

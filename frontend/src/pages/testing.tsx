// Helpers for the page tests: render inside the language context and switch
// the language afterwards, as the status bar's flag buttons do.
import { act, render } from "@testing-library/react";
import type { ReactElement } from "react";
import { LanguageProvider, useLanguage } from "../i18n";
import { LANGUAGE_KEY } from "../storage/keys";
import type { GroupStat, Language, ProcessResponse, ProcessedRow, RegionStat } from "../types";

export function renderInLanguage(ui: ReactElement, language: Language = "zh-CN") {
  window.localStorage.setItem(LANGUAGE_KEY, language);
  let setLanguage: (code: Language) => void = () => undefined;
  function Probe() {
    setLanguage = useLanguage().setLanguage;
    return null;
  }
  const view = render(
    <LanguageProvider>
      <Probe />
      {ui}
    </LanguageProvider>,
  );
  return {
    ...view,
    switchLanguage: (code: Language) => act(() => setLanguage(code)),
    rerenderPage: (next: ReactElement) =>
      view.rerender(
        <LanguageProvider>
          <Probe />
          {next}
        </LanguageProvider>,
      ),
  };
}

export function regionStat(code: string, rows: number, parts: Partial<RegionStat> = {}): RegionStat {
  return { code, name: code, rows, success: rows, unknown: 0, invalid: 0, ratio: 0, ...parts };
}

/** A city or carrier of one region, keyed as the backend keys it. */
export function groupStat(region: string, name: string, rows: number): GroupStat {
  return { region, code: `${region}_${name}`, name, rows };
}

export function previewRow(parts: Partial<ProcessedRow> = {}): ProcessedRow {
  return {
    raw: "2125550100",
    standard: "+12125550100",
    region: "NY",
    city: "New York",
    carrier: "Verizon",
    status: "识别成功",
    npa_nxx: "212-555",
    ...parts,
  };
}

/** A run whose summary counts follow its region rows. */
export function makeResult(regions: RegionStat[], parts: Partial<ProcessResponse> = {}): ProcessResponse {
  const kept = regions.reduce((sum, region) => sum + region.rows, 0);
  return {
    summary: {
      total_rows: kept,
      success: regions.reduce((sum, region) => sum + region.success, 0),
      unknown: regions.reduce((sum, region) => sum + region.unknown, 0),
      invalid: regions.reduce((sum, region) => sum + region.invalid, 0),
      duplicates_removed: 0,
      processed_rows: kept,
    },
    region_stats: regions,
    city_stats: [],
    carrier_stats: [],
    preview: [],
    database_date: "2026-07-20",
    input_path: "/home/user/numbers.csv",
    ...parts,
  };
}

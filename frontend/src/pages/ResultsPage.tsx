import type { ProcessResponse } from "../types";

export interface ResultsPageProps {
  processResult: ProcessResponse | null;
  /** Selected codes in the order of processResult.region_stats. */
  selectedRegions: string[];
  onRegionToggle: (code: string) => void;
  onClearCurrentData: () => void;
}

export function ResultsPage(_props: ResultsPageProps) {
  return <div className="page-stack">ResultsPage</div>;
}

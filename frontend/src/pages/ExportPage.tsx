import type { ExportFormat, ExportMode, ProcessResponse, StageItem } from "../types";

/** What the export button hands to the root. */
export interface ExportChoice {
  mode: ExportMode;
  format: ExportFormat;
}

export interface ExportPageProps {
  coreBlocked: boolean;
  processResult: ProcessResponse | null;
  /** Selected codes in ticking order. */
  selectedRegions: string[];
  outputDir: string;
  exporting: boolean;
  exportStages: StageItem[];
  exportMessage: string;
  exportError: string;
  exportedFiles: string[];
  onRegionToggle: (code: string) => void;
  onSelectOutputDirectory: () => void;
  onExport: (choice: ExportChoice) => void;
}

export function ExportPage(_props: ExportPageProps) {
  return <div className="page-stack">ExportPage</div>;
}

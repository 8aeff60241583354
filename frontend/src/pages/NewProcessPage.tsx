import type { NumberColumn, StageItem } from "../types";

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

export function NewProcessPage(_props: NewProcessPageProps) {
  return <div className="page-stack">NewProcessPage</div>;
}

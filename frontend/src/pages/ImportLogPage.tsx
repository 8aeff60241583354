import type { ImportLogEntry } from "../types";

export interface ImportLogPageProps {
  logs: ImportLogEntry[];
  onClearLogs: () => void;
}

export function ImportLogPage(_props: ImportLogPageProps) {
  return <div className="page-stack">ImportLogPage</div>;
}

import type { ProcessResponse } from "../types";
import { GroupStatsPanel, type GroupTexts } from "./GroupStatsPanel";

const CARRIER_TEXTS: GroupTexts = {
  title: ["运营商分布", "Carriers"],
  nameColumn: ["运营商", "Carrier"],
  search: ["搜索运营商或州代码", "Search carriers or a region code"],
  none: ["本次识别没有运营商数据。", "This run has no carrier data."],
  noMatch: ["没有匹配的运营商。", "No carrier matches the search."],
  noun: ["运营商", "carrier", "carriers"],
};

/** The run's carriers by rows, each name once with the regions it was found in. */
export function CarrierStatsPanel({ processResult }: { processResult: ProcessResponse }) {
  return (
    <GroupStatsPanel
      stats={processResult.carrier_stats}
      processedRows={processResult.summary.processed_rows}
      texts={CARRIER_TEXTS}
    />
  );
}

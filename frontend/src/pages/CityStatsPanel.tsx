import type { ProcessResponse } from "../types";
import { GroupStatsPanel, type GroupTexts } from "./GroupStatsPanel";

const CITY_TEXTS: GroupTexts = {
  title: ["城市分布", "Cities"],
  nameColumn: ["城市", "City"],
  search: ["搜索城市或州代码", "Search cities or a region code"],
  none: ["本次识别没有城市数据。", "This run has no city data."],
  noMatch: ["没有匹配的城市。", "No city matches the search."],
  noun: ["城市", "city", "cities"],
};

/** The run's cities by rows, each name once with the regions it was found in. */
export function CityStatsPanel({ processResult }: { processResult: ProcessResponse }) {
  return (
    <GroupStatsPanel
      stats={processResult.city_stats}
      processedRows={processResult.summary.processed_rows}
      texts={CITY_TEXTS}
    />
  );
}

// The sidebar's pages, in order, with their labels and icons.
import { ChartColumn, Download, FilePlus, History, Settings, type LucideIcon } from "lucide-react";
import type { CatalogueKey } from "../i18n/catalogue";
import type { PageId } from "../types";

export interface NavEntry {
  id: PageId;
  labelKey: CatalogueKey;
  icon: LucideIcon;
}

export const NAV_ENTRIES: readonly NavEntry[] = [
  { id: "new", labelKey: "newProcess", icon: FilePlus },
  { id: "results", labelKey: "results", icon: ChartColumn },
  { id: "export", labelKey: "exportCenter", icon: Download },
  { id: "logs", labelKey: "importLogs", icon: History },
  { id: "settings", labelKey: "settings", icon: Settings },
];

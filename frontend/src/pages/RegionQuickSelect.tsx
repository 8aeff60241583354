import { useLanguage } from "../i18n";

interface RegionQuickSelectProps {
  /** Every region code of the table, in its order. */
  codes: readonly string[];
  selectedCount: number;
  onSelectRegions: (codes: string[]) => void;
}

/** "All" and "None" for a region table: one click instead of one per tick box. */
export function RegionQuickSelect({ codes, selectedCount, onSelectRegions }: RegionQuickSelectProps) {
  const { pick } = useLanguage();
  return (
    <span className="region-quick-select">
      <button
        type="button"
        className="secondary-button inline-action"
        disabled={codes.length === 0 || selectedCount === codes.length}
        onClick={() => onSelectRegions([...codes])}
      >
        {pick("全选", "All")}
      </button>
      <button
        type="button"
        className="secondary-button inline-action"
        disabled={selectedCount === 0}
        onClick={() => onSelectRegions([])}
      >
        {pick("全不选", "None")}
      </button>
    </span>
  );
}

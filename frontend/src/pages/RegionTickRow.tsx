import type { ReactNode } from "react";
import { regionLabel, useLanguage } from "../i18n";
import { WindowedRows } from "./WindowedRows";

interface RegionTickRowProps {
  code: string;
  checked: boolean;
  onToggle: (code: string) => void;
  /** Makes this region the whole selection. */
  onOnly: (code: string) => void;
  /** The count cells after the tick box and the region. */
  children: ReactNode;
}

/** A region table row: tick box and "only" button, region label, then the page's own cells. */
export function RegionTickRow({ code, checked, onToggle, onOnly, children }: RegionTickRowProps) {
  const { language, pick } = useLanguage();
  const label = regionLabel(code, language);
  return (
    <tr>
      <td>
        <span className="region-tick-cell">
          <input type="checkbox" aria-label={label} checked={checked} onChange={() => onToggle(code)} />
          <button
            type="button"
            className="region-only-button"
            aria-label={pick(`只选 ${label}`, `Only ${label}`)}
            onClick={() => onOnly(code)}
          >
            {pick("只选", "Only")}
          </button>
        </span>
      </td>
      <td>{label}</td>
      {children}
    </tr>
  );
}

interface RegionTickRowsProps<Row extends { code: string }> {
  rows: readonly Row[];
  selected: ReadonlySet<string>;
  /** The stylesheet's height of one row. */
  rowHeight: number;
  /** The page's own cells after the tick box and the region. */
  cells: (row: Row) => ReactNode;
  cellCount: number;
  onToggle: (code: string) => void;
  onOnly: (code: string) => void;
}

/** A region table's body: every region, drawn as the page scrolls to it. */
export function RegionTickRows<Row extends { code: string }>(props: RegionTickRowsProps<Row>) {
  const { rows, selected, cells } = props;
  return (
    <WindowedRows
      count={rows.length}
      columns={props.cellCount + 2}
      rowHeight={props.rowHeight}
      renderRow={(index) => {
        const row = rows[index];
        return (
          <RegionTickRow
            key={row.code}
            code={row.code}
            checked={selected.has(row.code)}
            onToggle={props.onToggle}
            onOnly={props.onOnly}
          >
            {cells(row)}
          </RegionTickRow>
        );
      }}
    />
  );
}

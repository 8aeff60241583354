import type { ReactNode } from "react";
import { regionLabel, useLanguage } from "../i18n";

interface RegionTickRowProps {
  code: string;
  checked: boolean;
  onToggle: (code: string) => void;
  /** The count cells after the tick box and the region. */
  children: ReactNode;
}

/** A region table row: tick box, region label, then the page's own cells. */
export function RegionTickRow({ code, checked, onToggle, children }: RegionTickRowProps) {
  const { language } = useLanguage();
  const label = regionLabel(code, language);
  return (
    <tr>
      <td>
        <input type="checkbox" aria-label={label} checked={checked} onChange={() => onToggle(code)} />
      </td>
      <td>{label}</td>
      {children}
    </tr>
  );
}

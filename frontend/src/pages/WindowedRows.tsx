import { useLayoutEffect, useRef, useState, type ReactNode } from "react";

/** Rows drawn above and below the visible ones, so a quick scroll shows no gap. */
const OVERSCAN = 8;

export interface RowRange {
  first: number;
  /** Exclusive. */
  last: number;
}

/**
 * The rows to draw of a list whose first row starts `top` px below the top of a view
 * `height` px tall (negative when scrolled past), every row `stride` px.
 */
export function rowsInView(top: number, height: number, stride: number, count: number): RowRange {
  const first = Math.min(count, Math.max(0, Math.floor(-top / stride) - OVERSCAN));
  const last = Math.min(count, Math.max(first, Math.ceil((height - top) / stride) + OVERSCAN));
  return { first, last };
}

interface WindowedRowsProps {
  count: number;
  /** Cells of a row, for the spacers' single cell. */
  columns: number;
  /** The stylesheet's row height; the drawn rows are measured once there are any. */
  rowHeight: number;
  /**
   * The table's parent box scrolls the rows; without it the rows follow the window, as
   * a table that grows the page is scrolled with it. (The box is found from the body: a
   * ref of the parent is not yet set when this body's first layout effect runs.)
   */
  inOwnBox?: boolean;
  /** Height of that box before it is laid out. */
  viewHeight?: number;
  renderRow: (index: number) => ReactNode;
}

/**
 * A table body that draws only the rows in view and stands empty rows of the same
 * height in for the rest, so the scroll bar and the page keep their full length.
 */
export function WindowedRows({ count, columns, rowHeight, inOwnBox = false, viewHeight = 0, renderRow }: WindowedRowsProps) {
  const bodyRef = useRef<HTMLTableSectionElement>(null);
  const [view, setView] = useState({ first: 0, last: Math.min(count, OVERSCAN * 2), stride: rowHeight });

  useLayoutEffect(() => {
    const update = () => {
      const body = bodyRef.current;
      if (!body) return;
      const drawn = body.querySelector("tr:not(.window-spacer)")?.getBoundingClientRect().height ?? 0;
      const stride = drawn > 0 ? drawn : rowHeight;
      const box = inOwnBox ? body.closest("table")?.parentElement : null;
      const boxTop = box ? box.getBoundingClientRect().top : 0;
      const height = box ? box.clientHeight || viewHeight : window.innerHeight;
      const next = { ...rowsInView(body.getBoundingClientRect().top - boxTop, height, stride, count), stride };
      setView((now) => (now.first === next.first && now.last === next.last && now.stride === next.stride ? now : next));
    };
    update();
    // Scroll events do not bubble; caught on the way down they come from whichever box scrolls.
    document.addEventListener("scroll", update, { capture: true, passive: true });
    window.addEventListener("resize", update);
    return () => {
      document.removeEventListener("scroll", update, { capture: true });
      window.removeEventListener("resize", update);
    };
  }, [count, rowHeight, inOwnBox, viewHeight]);

  const last = Math.min(view.last, count);
  const first = Math.min(view.first, last);
  const rows: ReactNode[] = [];
  for (let index = first; index < last; index++) rows.push(renderRow(index));
  return (
    <tbody ref={bodyRef} className="windowed-rows">
      <Spacer height={first * view.stride} columns={columns} />
      {rows}
      <Spacer height={(count - last) * view.stride} columns={columns} />
    </tbody>
  );
}

function Spacer({ height, columns }: { height: number; columns: number }) {
  if (height <= 0) return null;
  return (
    <tr className="window-spacer" aria-hidden="true">
      <td colSpan={columns} style={{ height }} />
    </tr>
  );
}

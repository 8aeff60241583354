import { useState } from "react";
import { rowsInView } from "./WindowedRows";

/** Height of one path line and the gap under it; the stylesheet gives the same sizes. */
export const FILE_ROW_STRIDE = 25;
/** Height of the scroll box; the stylesheet caps .file-window at this. */
export const FILE_WINDOW_HEIGHT = 280;
/** First and last (exclusive) index of the lines drawn at a scroll offset. */
export function windowRange(scrollTop: number, count: number) {
  return rowsInView(-scrollTop, FILE_WINDOW_HEIGHT, FILE_ROW_STRIDE, count);
}

/**
 * A bulleted list of paths, each with its rows where known, in a scroll box that draws only the lines in view:
 * an export can write thousands of files, and drawing every path at once made the
 * page tens of thousands of pixels tall and slow to answer. Every path stays
 * reachable by scrolling the box.
 */
export function FileWindow({ files, rows = [], label }: { files: string[]; rows?: string[]; label: string }) {
  const [scrollTop, setScrollTop] = useState(0);
  const { first, last } = windowRange(scrollTop, files.length);
  return (
    <div
      className="file-window"
      tabIndex={0}
      role="region"
      aria-label={label}
      onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
    >
      <div className="file-window-body" style={{ height: files.length * FILE_ROW_STRIDE }}>
        <ul className="file-list dense" style={{ top: first * FILE_ROW_STRIDE }}>
          {files.slice(first, last).map((file, offset) => {
            const count = rows[first + offset];
            return (
              <li key={first + offset}>
                {count === undefined ? (
                  file
                ) : (
                  <>
                    <span className="file-path">{file}</span>
                    <span className="file-rows">{count}</span>
                  </>
                )}
              </li>
            );
          })}
        </ul>
      </div>
    </div>
  );
}

import { memo, useId, useMemo, useState, type KeyboardEvent, type SyntheticEvent } from "react";
import { countNoun, formatCount, regionLabel, useLanguage } from "../i18n";
import type { ProcessResponse } from "../types";
import { bandOf, shadingBands, type ShadingBand } from "./mapBands";
import { shareText } from "./regionRows";
import { INSET_BOXES, MAP_HEIGHT, MAP_WIDTH, REGION_SHAPES, SHAPE_BY_CODE, type RegionShape } from "./regionShapes";

export interface RegionMapPanelProps {
  processResult: ProcessResponse;
  selected: ReadonlySet<string>;
  onRegionToggle: (code: string) => void;
  /** Makes one region the whole selection. */
  onRegionOnly: (code: string) => void;
}

/** A region as the map draws it: shaded and a control when it has rows, neutral otherwise. */
interface MapRegion {
  shape: RegionShape;
  rows: number;
  band: ShadingBand | null;
  checked: boolean;
  label: string;
}

const INSET_BY_CODE = new Map(INSET_BOXES.map((box) => [box.code, box]));

/** The code of the region control an event came from, if any. */
function regionCodeOf(event: SyntheticEvent): string | null {
  const target = event.target as Element | null;
  return target?.closest?.("[data-code]")?.getAttribute("data-code") ?? null;
}

export function RegionMapPanel({ processResult, selected, onRegionToggle, onRegionOnly }: RegionMapPanelProps) {
  const { pick, language } = useLanguage();
  const titleId = useId();
  const hatchId = `region-map-hatch${useId().replace(/[^\w-]/g, "")}`;
  const [active, setActive] = useState<string | null>(null);

  const rowsByCode = useMemo(() => {
    const rows = new Map<string, number>();
    for (const stat of processResult.region_stats) rows.set(stat.code, stat.rows);
    return rows;
  }, [processResult]);
  const bands = useMemo(
    () => shadingBands([...rowsByCode].filter(([code]) => SHAPE_BY_CODE.has(code)).map(([, rows]) => rows)),
    [rowsByCode],
  );
  const regions = useMemo<MapRegion[]>(
    () =>
      REGION_SHAPES.map((shape) => {
        const rows = rowsByCode.get(shape.code) ?? 0;
        return {
          shape,
          rows,
          band: bandOf(bands, rows),
          checked: selected.has(shape.code),
          label: `${regionLabel(shape.code, language)} ${formatCount(rows)}`,
        };
      }),
    [rowsByCode, bands, selected, language],
  );

  const toggleFrom = (event: SyntheticEvent) => {
    const code = regionCodeOf(event);
    if (code) onRegionToggle(code);
  };
  // The menu key, Shift+F10 and a right click all raise the context menu event; the
  // web view's own menu has nothing for a map region, so they select only that region.
  const onlyFrom = (event: SyntheticEvent) => {
    const code = regionCodeOf(event);
    if (!code) return;
    event.preventDefault();
    onRegionOnly(code);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "ContextMenu") {
      onlyFrom(event);
      return;
    }
    if (event.key !== " ") return;
    event.preventDefault();
    toggleFrom(event);
  };
  const showFrom = (event: SyntheticEvent) => setActive(regionCodeOf(event));

  const onlyHint = pick(
    "：单击勾选或取消；双击、右键或按菜单键只选此地区",
    ": click to tick or untick; double-click, right-click or press the menu key to select only this region",
  );
  const activeRegion = active ? regions.find((r) => r.shape.code === active && r.band) : undefined;
  const invalid = rowsByCode.get("无效") ?? 0;
  const unknown = rowsByCode.get("未识别") ?? 0;

  return (
    <section className="data-panel region-map-panel" aria-labelledby={titleId}>
      <h2 id={titleId}>{pick("号码分布地图", "Where the numbers are registered")}</h2>
      <div className="region-map">
        <svg
          className="region-map-picture"
          viewBox={`0 0 ${MAP_WIDTH} ${MAP_HEIGHT}`}
          role="group"
          aria-labelledby={titleId}
          onClick={toggleFrom}
          onDoubleClick={onlyFrom}
          onContextMenu={onlyFrom}
          onKeyDown={onKeyDown}
          onPointerOver={showFrom}
          onPointerLeave={() => setActive(null)}
          onFocus={showFrom}
          onBlur={() => setActive(null)}
        >
          <defs>
            <pattern id={hatchId} width={7} height={7} patternUnits="userSpaceOnUse" patternTransform="rotate(45)">
              <rect className="region-map-hatch" width={3.5} height={7} />
            </pattern>
          </defs>
          <RegionMapShapes regions={regions} hatch={`url(#${hatchId})`} onlyHint={onlyHint} />
          {activeRegion && (
            <g className="region-map-highlight" aria-hidden="true">
              <path className="region-map-halo" d={activeRegion.shape.d} />
              <path d={activeRegion.shape.d} />
            </g>
          )}
        </svg>
        {activeRegion && (
          <div className="region-map-detail" aria-hidden="true">
            <strong>{regionLabel(activeRegion.shape.code, language)}</strong>
            <span>
              {pick(`${formatCount(activeRegion.rows)} 条`, countNoun(activeRegion.rows, "row", "rows"))}
              {" · "}
              {shareText(activeRegion.rows, processResult.summary.processed_rows)}
            </span>
            <span>{activeRegion.checked ? pick("已选择", "Selected") : pick("未选择", "Not selected")}</span>
          </div>
        )}
      </div>
      <ul className="region-map-legend">
        {bands.map((band) => (
          <li key={band.low}>
            <span className={`region-map-swatch shade-${band.shade}`} aria-hidden="true" />
            {band.low === band.high ? formatCount(band.low) : `${formatCount(band.low)}–${formatCount(band.high)}`}
            <span className="muted-text">{pick(`${formatCount(band.regions)} 个地区`, countNoun(band.regions, "region", "regions"))}</span>
          </li>
        ))}
        <li>
          <span className="region-map-swatch is-empty" aria-hidden="true" />
          {pick("无号码", "No rows")}
        </li>
        {bands.length > 0 && (
          <li>
            <span className="region-map-swatch shade-3 is-unselected" aria-hidden="true" />
            {pick("未选择", "Not selected")}
          </li>
        )}
      </ul>
      {bands.length === 0 && <p>{pick("没有可在地图上显示的号码。", "No numbers to show on the map.")}</p>}
      <p className="region-map-off">
        {pick(
          `${formatCount(invalid)} 条无效、${formatCount(unknown)} 条未识别，不在地图上`,
          `${formatCount(invalid)} invalid and ${formatCount(unknown)} unknown ${invalid + unknown === 1 ? "row is" : "rows are"} not on the map`,
        )}
      </p>
    </section>
  );
}

interface RegionMapShapesProps {
  regions: MapRegion[];
  /** Fill that stripes a region left out of the selection. */
  hatch: string;
  /** How to tick a region and how to select it alone, shown as each region's tooltip. */
  onlyHint: string;
}

/** The outlines, apart from the panel so that hovering redraws only the highlight. */
const RegionMapShapes = memo(function RegionMapShapes({ regions, hatch, onlyHint }: RegionMapShapesProps) {
  return (
    <>
      {INSET_BOXES.map((box) => (
        <g key={box.code} className="region-map-inset" aria-hidden="true">
          <rect x={box.x} y={box.y} width={box.width} height={box.height} rx={4} />
          <text x={box.x + 6} y={box.y + 16}>
            {box.code}
          </text>
        </g>
      ))}
      {regions.map(({ shape, band, checked, label }) => {
        const inset = INSET_BY_CODE.get(shape.code);
        if (!band) return <path key={shape.code} className="region-map-region is-empty" d={shape.d} />;
        return (
          <g
            key={shape.code}
            className={`region-map-region shade-${band.shade}${checked ? "" : " is-unselected"}`}
            data-code={shape.code}
            role="checkbox"
            tabIndex={0}
            aria-checked={checked}
            aria-label={label}
          >
            <title>{label + onlyHint}</title>
            {/* An island territory is found by its whole frame, not only by its specks of land. */}
            {inset && <rect className="region-map-hit" x={inset.x} y={inset.y} width={inset.width} height={inset.height} />}
            <path d={shape.d} />
            {!checked && <path className="region-map-unselected" d={shape.d} fill={hatch} />}
            {shape.dot && <circle cx={shape.dot[0]} cy={shape.dot[1]} r={5} />}
          </g>
        );
      })}
    </>
  );
});

// The map's outlines, projected and thinned when the UI is built (scripts/regionShapes.ts).
import { INSET_BOXES, MAP_HEIGHT, MAP_WIDTH, REGION_SHAPES } from "virtual:region-shapes";

export { INSET_BOXES, MAP_HEIGHT, MAP_WIDTH, REGION_SHAPES };

export type RegionShape = (typeof REGION_SHAPES)[number];
export type InsetBox = (typeof INSET_BOXES)[number];

/** The shape of each code drawn on the map. */
export const SHAPE_BY_CODE: ReadonlyMap<string, RegionShape> = new Map(REGION_SHAPES.map((shape) => [shape.code, shape]));

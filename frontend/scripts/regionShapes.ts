// Builds the region map's outlines when the UI is built: the Census Bureau's
// states and territories from us-atlas and the Canadian provinces from
// @svg-maps/canada, all drawn through d3-geo into one picture whose SVG paths
// the UI imports as the module "virtual:region-shapes". Nothing of it is
// fetched or projected while the program runs.
/// <reference path="./topojson-client.d.ts" />
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { geoConicEqualArea, geoMercator, type GeoProjection } from "d3-geo";
import { feature } from "topojson-client";
import type { Feature, MultiPolygon, Polygon } from "geojson";

export const REGION_SHAPES_MODULE = "virtual:region-shapes";

type Ring = Array<[number, number]>;
/** Longitude/latitude rings of one region; holes wind the other way round. */
type Region = { code: string; rings: Ring[] };

/** Census FIPS codes of us-atlas to the postal codes the reference table uses. */
const FIPS_CODES: Record<string, string> = {
  "01": "AL", "02": "AK", "04": "AZ", "05": "AR", "06": "CA", "08": "CO", "09": "CT", "10": "DE",
  "11": "DC", "12": "FL", "13": "GA", "15": "HI", "16": "ID", "17": "IL", "18": "IN", "19": "IA",
  "20": "KS", "21": "KY", "22": "LA", "23": "ME", "24": "MD", "25": "MA", "26": "MI", "27": "MN",
  "28": "MS", "29": "MO", "30": "MT", "31": "NE", "32": "NV", "33": "NH", "34": "NJ", "35": "NM",
  "36": "NY", "37": "NC", "38": "ND", "39": "OH", "40": "OK", "41": "OR", "42": "PA", "44": "RI",
  "45": "SC", "46": "SD", "47": "TN", "48": "TX", "49": "UT", "50": "VT", "51": "VA", "53": "WA",
  "54": "WV", "55": "WI", "56": "WY", "60": "AS", "66": "GU", "69": "MP", "72": "PR", "78": "VI",
};

/** Picture size in SVG units; the page scales it to the panel. */
export const MAP_WIDTH = 1000;
export const MAP_HEIGHT = 760;

interface InsetPlan {
  box: [x: number, y: number, width: number, height: number];
  /** West, south, east, north: the islands drawn; the others would shrink the main ones to specks. */
  window?: [number, number, number, number];
}

/** Regions too far away for the main picture, each in a small box of its own. */
const INSETS: Record<string, InsetPlan> = {
  HI: { box: [8, 636, 130, 88], window: [-160.6, 18.5, -154.5, 22.5] },
  AS: { box: [146, 636, 62, 88], window: [-171, -14.5, -170.4, -14.1] },
  GU: { box: [216, 636, 52, 88] },
  MP: { box: [276, 636, 52, 88], window: [144.9, 14, 146, 15.4] },
  PR: { box: [790, 654, 124, 70] },
  VI: { box: [922, 654, 70, 70] },
};

/** The Aleutians west of this are cut off the main picture rather than shrinking it. */
const MAIN_WEST = -170;

const require = createRequire(import.meta.url);

function usRegions(): Region[] {
  const topology = JSON.parse(readFileSync(require.resolve("us-atlas/states-10m.json"), "utf8")) as {
    objects: { states: object };
  };
  const states = feature(topology, topology.objects.states).features as Array<Feature<Polygon | MultiPolygon>>;
  return states.map((state) => {
    const code = FIPS_CODES[String(state.id)];
    if (!code) throw new Error(`us-atlas state ${String(state.id)} has no postal code here`);
    const polygons = state.geometry.type === "Polygon" ? [state.geometry.coordinates] : state.geometry.coordinates;
    return { code, rings: polygons.flat() as Ring[] };
  });
}

/**
 * The provinces come drawn in a Mercator projection (each parallel a straight line,
 * longitude even along x). Two borders fix it: Alberta spans 120°W–110°W and
 * 60°N–49°N, which are its path's extreme points. Inverting that projection gives
 * longitudes and latitudes that d3-geo draws with the states.
 */
function canadaRegions(): Region[] {
  const svg = readFileSync(require.resolve("@svg-maps/canada/canada.svg"), "utf8");
  const provinces = [...svg.matchAll(/<path\s+id="(\w+)"[^>]*?\sd="([^"]+)"/g)].map(([, id, d]) => ({
    code: id.toUpperCase(),
    rings: svgRings(d),
  }));
  if (provinces.length !== 13) throw new Error(`@svg-maps/canada gave ${provinces.length} provinces, not 13`);
  const alberta = provinces.find((p) => p.code === "AB")!.rings.flat();
  const xs = alberta.map(([x]) => x);
  const ys = alberta.map(([, y]) => y);
  const [west, east, north, south] = [Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)];
  const mercatorY = (lat: number) => Math.log(Math.tan(Math.PI / 4 + (lat * Math.PI) / 360));
  const perDegree = (east - west) / 10;
  const yScale = (south - north) / (mercatorY(60) - mercatorY(49));
  const toLonLat = ([x, y]: [number, number]): [number, number] => [
    -110 + (x - east) / perDegree,
    ((2 * Math.atan(Math.exp(mercatorY(49) + (south - y) / yScale)) - Math.PI / 2) * 180) / Math.PI,
  ];
  return provinces.map(({ code, rings }) => ({ code, rings: rings.map((ring) => ring.map(toLonLat)) }));
}

/** Rings of an SVG path made of moves, lines and closes (the package's, and those made here). */
export function svgRings(d: string): Ring[] {
  const tokens = d.match(/[mMlLzZ]|-?\d*\.?\d+(?:e-?\d+)?/g) ?? [];
  const rings: Ring[] = [];
  let [x, y, startX, startY] = [0, 0, 0, 0];
  let relative = true;
  let ring: Ring | null = null;
  for (let i = 0; i < tokens.length; ) {
    const token = tokens[i];
    if (token === "z" || token === "Z") {
      [x, y] = [startX, startY];
      i += 1;
      continue;
    }
    const isMove = token === "m" || token === "M";
    if (isMove || token === "l" || token === "L") {
      relative = token === token.toLowerCase();
      i += 1;
    }
    const [dx, dy] = [Number(tokens[i]), Number(tokens[i + 1])];
    i += 2;
    [x, y] = relative ? [x + dx, y + dy] : [dx, dy];
    if (isMove || !ring) {
      [startX, startY] = [x, y];
      ring = [[x, y]];
      rings.push(ring);
    } else {
      ring.push([x, y]);
    }
  }
  return rings;
}

/**
 * Points are kept on a grid of whole units, about the pixels of the panel's picture; a point
 * that rounds onto the last one is dropped, which halves the outlines' size and the web
 * view's time to paint them without a change the eye can see.
 */
const GRID = 1;

/** One ring as relative SVG moves on the grid. */
function ringPath(ring: Ring, projection: GeoProjection): string {
  let out = "";
  let [lastX, lastY] = [0, 0];
  let count = 0;
  for (const point of ring) {
    const projected = projection(point);
    if (!projected) continue;
    const [x, y] = [Math.round(projected[0] * GRID), Math.round(projected[1] * GRID)];
    if (count > 0 && x === lastX && y === lastY) continue;
    const [dx, dy] = count === 0 ? [x, y] : [x - lastX, y - lastY];
    out += `${count === 0 ? "M" : count === 1 ? "l" : " "}${dx / GRID}${dy < 0 ? "" : ","}${dy / GRID}`;
    [lastX, lastY] = [x, y];
    count += 1;
  }
  return count > 2 ? `${out}z` : "";
}

/** Every ring of a region in one path: each starts with an absolute move, then relative lines. */
function regionPath(region: Region, projection: GeoProjection): string {
  return region.rings.map((ring) => ringPath(ring, projection)).join("");
}

export interface BuiltShape {
  code: string;
  d: string;
  /** A dot where the region is too small to find by its outline. */
  dot?: [number, number];
}

export interface BuiltInset {
  code: string;
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Regions shown as a dot as well as their outline. */
const DOTTED = new Set(["DC"]);

function meanPoint(rings: Ring[]): [number, number] {
  const points = rings.flat();
  const sum = points.reduce(([x, y], [px, py]) => [x + px, y + py], [0, 0]);
  return [sum[0] / points.length, sum[1] / points.length];
}

function within([west, south, east, north]: [number, number, number, number], [lon, lat]: [number, number]) {
  return lon >= west && lon <= east && lat >= south && lat <= north;
}

export function buildRegionShapes(): { shapes: BuiltShape[]; insets: BuiltInset[] } {
  const regions = [...usRegions(), ...canadaRegions()];
  const main = regions.filter((r) => !(r.code in INSETS));
  const mainPoints = main.flatMap((r) => r.rings.flat()).filter(([lon]) => lon >= MAIN_WEST && lon < 0);
  // Equal-area, so that the shading is not swayed by the size the projection gives a region.
  const projection = geoConicEqualArea()
    .parallels([38, 66])
    .rotate([100, 0])
    .fitExtent(
      [
        [6, 6],
        [MAP_WIDTH - 6, MAP_HEIGHT - 6],
      ],
      { type: "MultiPoint", coordinates: mainPoints },
    );
  // In the order of their codes, which is the order the keyboard goes through them; dotted
  // regions last, so that no neighbour is drawn over their dot.
  main.sort((a, b) => Number(DOTTED.has(a.code)) - Number(DOTTED.has(b.code)) || (a.code < b.code ? -1 : 1));
  const shapes: BuiltShape[] = main.map((r) => {
    const dot = DOTTED.has(r.code) ? projection(meanPoint(r.rings)) : null;
    return { code: r.code, d: regionPath(r, projection), ...(dot ? { dot: roundPoint(dot) } : {}) };
  });
  const insets: BuiltInset[] = [];
  for (const [code, { box, window }] of Object.entries(INSETS)) {
    const region = regions.find((r) => r.code === code)!;
    const rings = window ? region.rings.filter((ring) => within(window, meanPoint([ring]))) : region.rings;
    const [x, y, width, height] = box;
    const pad = 8;
    const insetProjection = geoMercator().fitExtent(
      [
        [x + pad, y + pad + 12],
        [x + width - pad, y + height - pad],
      ],
      { type: "MultiPoint", coordinates: rings.flat() },
    );
    shapes.push({ code, d: regionPath({ code, rings }, insetProjection) });
    insets.push({ code, x, y, width, height });
  }
  return { shapes, insets };
}

function roundPoint([x, y]: [number, number]): [number, number] {
  return [Math.round(x * GRID) / GRID, Math.round(y * GRID) / GRID];
}

/** The virtual module's source. */
export function regionShapesModule(): string {
  const { shapes, insets } = buildRegionShapes();
  return [
    `export const MAP_WIDTH = ${MAP_WIDTH};`,
    `export const MAP_HEIGHT = ${MAP_HEIGHT};`,
    `export const REGION_SHAPES = ${JSON.stringify(shapes)};`,
    `export const INSET_BOXES = ${JSON.stringify(insets)};`,
  ].join("\n");
}

/** A band of row counts on the map: from `low` to `high`, both included. */
export interface ShadingBand {
  low: number;
  high: number;
  /** Regions whose rows fall in the band. */
  regions: number;
  /** 1 (lightest) to SHADES (darkest): the stylesheet's shade of the band. */
  shade: number;
}

export const SHADES = 5;

/**
 * Band edges on a log scale, finest first: 1-2-5 steps, then 1-3, then whole
 * decades, then every second and third decade. Round edges read at a glance,
 * and a log scale lets 10 rows and 9,000 rows both show.
 */
const LADDERS: ReadonlyArray<{ steps: readonly number[]; decades: number }> = [
  { steps: [1, 2, 5], decades: 1 },
  { steps: [1, 3], decades: 1 },
  { steps: [1], decades: 1 },
  { steps: [1], decades: 2 },
  { steps: [1], decades: 3 },
  { steps: [1], decades: 4 },
];

function edgesFor(low: number, high: number, steps: readonly number[], decades: number): number[] {
  const edges: number[] = [];
  for (let power = 0; ; power += decades) {
    for (const step of steps) {
      const edge = step * 10 ** power;
      // Start at the last edge not above the smallest count.
      if (edge <= low) edges.length = 0;
      edges.push(edge);
      if (edge > high) return edges;
    }
  }
}

/**
 * The shading bands for the regions' row counts (counts of 0 are left out: those
 * regions stay neutral). At most SHADES bands, from the finest ladder that fits;
 * the darkest shade always goes to the band of the largest count.
 */
export function shadingBands(counts: readonly number[]): ShadingBand[] {
  const positive = counts.filter((n) => n > 0);
  if (positive.length === 0) return [];
  const low = Math.min(...positive);
  const high = Math.max(...positive);
  let edges: number[] = [];
  for (const { steps, decades } of LADDERS) {
    edges = edgesFor(low, high, steps, decades);
    if (edges.length - 1 <= SHADES) break;
  }
  const count = edges.length - 1;
  return edges.slice(0, -1).map((edge, i) => ({
    low: edge,
    high: edges[i + 1] - 1,
    regions: positive.filter((n) => n >= edge && n < edges[i + 1]).length,
    shade: count === 1 ? SHADES : 1 + Math.round((i * (SHADES - 1)) / (count - 1)),
  }));
}

/** The band a count falls in, or null for no rows. */
export function bandOf(bands: readonly ShadingBand[], rows: number): ShadingBand | null {
  if (!(rows > 0)) return null;
  return bands.find((band) => rows >= band.low && rows <= band.high) ?? null;
}

import { describe, expect, it } from "vitest";
import { svgRings } from "../../scripts/regionShapes";
import { MAP_HEIGHT, MAP_WIDTH, SHAPE_BY_CODE } from "./regionShapes";

const rings = (code: string) => svgRings(SHAPE_BY_CODE.get(code)!.d);

/** Where the outline of a region crosses the line at `t` on axis `i`: the other coordinate of each crossing. */
function crossings(code: string, i: 0 | 1, t: number): number[] {
  const j = 1 - i;
  const out: number[] = [];
  for (const ring of rings(code)) {
    ring.forEach((p, k) => {
      const q = ring[(k + 1) % ring.length];
      if ((p[i] - t) * (q[i] - t) > 0 || p[i] === q[i]) return;
      out.push(p[j] + ((q[j] - p[j]) * (t - p[i])) / (q[i] - p[i]));
    });
  }
  return out;
}

/**
 * How far apart two regions' facing edges lie across a straight border: at 21 places along
 * the middle third of the stretch that both span on axis `along`, the farthest edge of `near`
 * towards `far` against the nearest edge of `far`; the largest difference, in map units.
 */
function edgeGap(near: string, far: string, along: 0 | 1, farIsGreater: boolean): number {
  const span = (code: string) => rings(code).flat().map((p) => p[along]);
  const from = Math.max(Math.min(...span(near)), Math.min(...span(far)));
  const to = Math.min(Math.max(...span(near)), Math.max(...span(far)));
  let worst = 0;
  for (let k = 0; k <= 20; k++) {
    const t = from + (to - from) * (0.35 + (0.3 * k) / 20);
    const [a, b] = [crossings(near, along, t), crossings(far, along, t)];
    const gap = farIsGreater ? Math.min(...b) - Math.max(...a) : Math.min(...a) - Math.max(...b);
    worst = Math.max(worst, Math.abs(gap));
  }
  return worst;
}

describe("the map's outlines", () => {
  it("reads moves, relative and absolute lines and closes", () => {
    expect(svgRings("M10,20l1,1 -2,0z m5,5 1,0z")).toEqual([
      [[10, 20], [11, 21], [9, 21]],
      [[15, 25], [16, 25]],
    ]);
    expect(svgRings("M1,2L3,4 5,6")).toEqual([[[1, 2], [3, 4], [5, 6]]]);
  });

  // The provinces come from another drawing than the states; brought into the same
  // projection they meet along the border: the 49th parallel, and 141°W with Alaska.
  it.each([
    ["AB", "MT", 0, true],
    ["SK", "MT", 0, true],
    ["SK", "ND", 0, true],
    ["MB", "ND", 0, true],
    ["YT", "AK", 1, false],
  ] as const)("%s meets %s", (province, state, along, stateIsGreater) => {
    expect(edgeGap(province, state, along, stateIsGreater)).toBeLessThan(1.6);
  });

  it("keeps every outline inside the picture, the Aleutians' far end aside", () => {
    for (const [code] of SHAPE_BY_CODE) {
      const outside = rings(code).flat().filter(([x, y]) => x < 0 || y < 0 || x > MAP_WIDTH || y > MAP_HEIGHT);
      if (code === "AK") expect(outside.length).toBeLessThan(rings(code).flat().length / 10);
      else expect(outside, code).toEqual([]);
    }
  });
});

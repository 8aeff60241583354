import { describe, expect, it } from "vitest";
import { bandOf, shadingBands } from "./mapBands";

const ranges = (counts: number[]) => shadingBands(counts).map(({ low, high, regions, shade }) => [low, high, regions, shade]);

describe("shadingBands", () => {
  it.each([
    ["no region with rows", [0, 0], []],
    ["one region", [9653], [[5000, 9999, 1, 5]]],
    ["a single row", [1], [[1, 1, 1, 5]]],
    [
      "a narrow spread in 1-2-5 steps",
      [3, 7, 12, 18],
      [
        [2, 4, 1, 1],
        [5, 9, 1, 3],
        [10, 19, 2, 5],
      ],
    ],
    [
      "10 and 9,000 rows in decades, each in a band of its own",
      [10, 9000, 45, 600, 0],
      [
        [10, 99, 2, 1],
        [100, 999, 1, 3],
        [1000, 9999, 1, 5],
      ],
    ],
    [
      "a band edge belongs to the band it starts",
      [1, 10, 100, 1000, 10000],
      [
        [1, 9, 1, 1],
        [10, 99, 1, 2],
        [100, 999, 1, 3],
        [1000, 9999, 1, 4],
        [10000, 99999, 1, 5],
      ],
    ],
    [
      "tens of millions in steps of two decades",
      [1, 250, 80000, 31000000],
      [
        [1, 99, 1, 1],
        [100, 9999, 1, 2],
        [10000, 999999, 1, 4],
        [1000000, 99999999, 1, 5],
      ],
    ],
  ])("%s", (_, counts, expected) => {
    expect(ranges(counts)).toEqual(expected);
  });

  it("puts every count with rows in exactly one band, never more than five", () => {
    const counts = Array.from({ length: 69 }, (_, i) => Math.round(9653 ** (i / 68)));
    const bands = shadingBands(counts);
    expect(bands.length).toBeLessThanOrEqual(5);
    expect(bands.reduce((sum, band) => sum + band.regions, 0)).toBe(69);
    for (const n of counts) expect(bands.filter((band) => n >= band.low && n <= band.high)).toHaveLength(1);
    expect(bandOf(bands, 9653)?.shade).toBe(5);
    expect(bandOf(bands, 0)).toBeNull();
  });
});

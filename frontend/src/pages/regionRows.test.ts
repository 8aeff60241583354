import { describe, expect, it } from "vitest";
import { shareText } from "./regionRows";

describe("shareText", () => {
  it.each([
    [1, 3, "33.3%"],
    [2, 3, "66.7%"],
    [1, 8, "12.5%"],
    [3, 3, "100.0%"],
    [0, 5, "0.0%"],
    // exactly half a tenth rounds up, though 0.35 has no exact binary form
    [7, 2000, "0.4%"],
    [1, 2000, "0.1%"],
    [1, 20001, "0.0%"],
    [5, 0, "0.0%"],
  ])("%i of %i kept rows is %s", (rows, processed, text) => {
    expect(shareText(rows, processed)).toBe(text);
  });
});

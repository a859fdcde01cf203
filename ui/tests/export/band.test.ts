import { describe, expect, it } from "vitest";
import { bandBlocks } from "../../src/export/pdf/band";

// Blocks 100 px tall every 200 px: [0,100), [200,300), … [1800,1900).
const blocks = Array.from({ length: 10 }, (_, i) => ({ top: i * 200, bottom: i * 200 + 100 }));

describe("bandBlocks", () => {
  it.each([
    ["a middle band", 800, 1000, 0, { first: 4, last: 5 }],
    ["reach keeps a block that ends within it", 800, 1000, 150, { first: 3, last: 5 }],
    ["reach that touches a block's edge keeps it", 800, 1000, 200, { first: 3, last: 6 }],
    ["the top band keeps the first block", 0, 500, 0, { first: 0, last: 2 }],
    ["the bottom band keeps the last block", 1500, 2000, 0, { first: 7, last: 9 }],
  ])("%s", (_name, top, bottom, reach, expected) => {
    expect(bandBlocks(blocks, top, bottom, reach)).toEqual(expected);
  });

  it.each([
    ["a band that covers every block", 0, 2000],
    ["a band below every block", 5000, 9000],
    ["a band between two blocks", 1120, 1180],
  ])("sets nothing aside for %s", (_name, top, bottom) => {
    expect(bandBlocks(blocks, top, bottom, 0)).toBeNull();
  });

  it("sets nothing aside without blocks", () => {
    expect(bandBlocks([], 0, 100, 0)).toBeNull();
  });
});

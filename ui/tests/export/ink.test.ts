// The ink test over stand-in canvases: where it samples, how many dark samples make ink, read failures.
import { describe, expect, it } from "vitest";
import { hasInk, type PixelSource } from "../../src/export/ink";

type Pixel = [x: number, y: number, rgb?: [number, number, number, number?]];

// A white canvas with the given pixels set; reads answer the requested rectangle like getImageData.
function canvas(
  width: number,
  height: number,
  pixels: Pixel[] = [],
  reads: { rows: number[] } = { rows: [] },
): PixelSource {
  const data = new Uint8ClampedArray(width * height * 4).fill(255);
  for (const [x, y, rgb = [0, 0, 0, 255]] of pixels) {
    const i = (y * width + x) * 4;
    data.set([rgb[0], rgb[1], rgb[2], rgb[3] ?? 255], i);
  }
  return {
    width,
    height,
    getContext: () => ({
      getImageData: (sx: number, sy: number, sw: number, sh: number) => {
        reads.rows.push(sy);
        const out = new Uint8ClampedArray(sw * sh * 4);
        for (let y = 0; y < sh; y++) {
          const from = ((sy + y) * width + sx) * 4;
          out.set(data.subarray(from, from + sw * 4), y * sw * 4);
        }
        return { data: out };
      },
    }),
  };
}

// Dark pixels on row 0 at every 10th column from `from`: each one is a sample.
const samplesOnRow0 = (n: number, from = 0): Pixel[] => Array.from({ length: n }, (_, i) => [from + i * 10, 0]);

describe("hasInk", () => {
  const cases: { name: string; source: PixelSource; ink: boolean }[] = [
    { name: "an all-white canvas", source: canvas(400, 400), ink: false },
    { name: "exactly 3 dark samples", source: canvas(400, 400, samplesOnRow0(3)), ink: false },
    { name: "4 dark samples", source: canvas(400, 400, samplesOnRow0(4)), ink: true },
    {
      name: "4 dark samples on 4 sampled rows",
      source: canvas(400, 400, [
        [0, 0],
        [10, 10],
        [20, 20],
        [30, 30],
      ]),
      ink: true,
    },
    { name: "dark pixels between the sampled columns", source: canvas(400, 400, samplesOnRow0(10, 5)), ink: false },
    {
      name: "dark pixels between the sampled rows (step 10)",
      source: canvas(
        400,
        400,
        [0, 10, 20, 30, 40].map((x): Pixel => [x, 5]),
      ),
      ink: false,
    },
    { name: "ink only right of the first 200 pixels", source: canvas(800, 400, samplesOnRow0(30, 200)), ink: false },
    {
      name: "ink whose 4 samples lie in the first 200 pixels",
      source: canvas(800, 400, samplesOnRow0(4, 160)),
      ink: true,
    },
    { name: "ink with only 3 samples before pixel 200", source: canvas(800, 400, samplesOnRow0(4, 170)), ink: false },
    {
      name: "a channel of 244 is dark",
      source: canvas(
        400,
        400,
        samplesOnRow0(4).map(([x, y]): Pixel => [x, y, [255, 244, 255]]),
      ),
      ink: true,
    },
    {
      name: "every channel at 245 is light",
      source: canvas(
        400,
        400,
        samplesOnRow0(10).map(([x, y]): Pixel => [x, y, [245, 245, 245]]),
      ),
      ink: false,
    },
    {
      name: "alpha is ignored: transparent black is dark",
      source: canvas(
        400,
        400,
        samplesOnRow0(4).map(([x, y]): Pixel => [x, y, [0, 0, 0, 0]]),
      ),
      ink: true,
    },
    { name: "a canvas without a 2d context", source: { width: 10, height: 10, getContext: () => null }, ink: true },
    {
      name: "a canvas 0 pixels wide, whose rows can't be read",
      source: {
        width: 0,
        height: 10,
        getContext: () => ({
          getImageData: (_x: number, _y: number, w: number) => {
            if (w <= 0) throw new RangeError("The source width is 0.");
            return { data: [] };
          },
        }),
      },
      ink: true,
    },
    {
      name: "a canvas whose pixels can't be read",
      source: {
        width: 10,
        height: 10,
        getContext: () => ({
          getImageData: () => {
            throw new Error("tainted");
          },
        }),
      },
      ink: true,
    },
  ];
  for (const c of cases) {
    it(`${c.name}: ${c.ink ? "inked" : "blank"}`, () => {
      expect(hasInk(c.source)).toBe(c.ink);
    });
  }

  it("reads every step-th row, a 40th of the shorter side, and stops at the fourth dark sample", () => {
    const reads = { rows: [] as number[] };
    expect(hasInk(canvas(800, 200, [], reads))).toBe(false);
    expect(reads.rows).toEqual(Array.from({ length: 40 }, (_, i) => i * 5));
    const early = { rows: [] as number[] };
    expect(
      hasInk(
        canvas(
          800,
          200,
          [
            [0, 0],
            [10, 0],
            [0, 5],
            [10, 5],
          ],
          early,
        ),
      ),
    ).toBe(true);
    expect(early.rows).toEqual([0, 5]);
  });

  it("samples every row of a canvas shorter than 40 pixels", () => {
    const reads = { rows: [] as number[] };
    hasInk(canvas(300, 12, [], reads));
    expect(reads.rows).toEqual(Array.from({ length: 12 }, (_, i) => i));
  });
});

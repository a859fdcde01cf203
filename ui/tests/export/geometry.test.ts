// The PDF's numbers as tables: widths, page heights, break candidates, page cutting, chunks and bands.
import { describe, expect, it } from "vitest";
import {
  breakCandidates,
  chunkSpans,
  contentWidth,
  cutPages,
  expectsInk,
  imageHeight,
  pageContentHeight,
  sliceBands,
  type BlockBox,
  type PageSlice,
} from "../../src/export/pdf/geometry";

const slices = (...pairs: [number, number][]): PageSlice[] => pairs.map(([top, bottom]) => ({ top, bottom }));

describe("content width W and page content height P", () => {
  const widths: [onScreen: number, w: number][] = [
    [0, 746],
    [300, 620],
    [619.6, 620],
    [700.4, 700],
    [700.5, 701],
    [820, 820],
    [1100.4, 1100],
    [1600, 1100],
  ];
  for (const [onScreen, w] of widths) {
    it(`${onScreen} px on screen is laid out ${w} px wide`, () => expect(contentWidth(onScreen)).toBe(w));
  }

  const heights: [w: number, p: number][] = [
    [746, 1075],
    [620, 893],
    [700, 1008],
    [820, 1181],
    [1100, 1585],
  ];
  for (const [w, p] of heights) {
    it(`W ${w} gives P ${p}`, () => expect(pageContentHeight(w)).toBe(p));
  }

  it("scales every page image to 746 px wide", () => {
    expect(imageHeight({ top: 0, bottom: 1008 }, 700)).toBeCloseTo(1074.24, 2);
    expect(imageHeight({ top: 100, bottom: 1175 }, 746)).toBe(1075);
  });
});

describe("break candidates (P = 1000)", () => {
  const P = 1000;
  const block = (top: number, bottom: number, atomic = true): BlockBox => ({ top, bottom, atomic });
  const cases: { name: string; blocks: BlockBox[]; candidates: number[] }[] = [
    { name: "no blocks", blocks: [], candidates: [] },
    { name: "text blocks never qualify", blocks: [block(700, 1300, false), block(1300, 2600, false)], candidates: [] },
    { name: "an atomic block within a page of the previous candidate", blocks: [block(300, 900)], candidates: [] },
    { name: "an atomic block running past a page", blocks: [block(700, 1200)], candidates: [700] },
    { name: "an atomic block ending exactly one page on", blocks: [block(700, 1000)], candidates: [] },
    { name: "a block starting a tenth of a page or less below the previous candidate", blocks: [block(100, 1200)], candidates: [] },
    { name: "a block taller than a page, near the top", blocks: [block(120, 2500)], candidates: [120] },
    {
      name: "two qualifying blocks less than a tenth of a page apart: only the first",
      blocks: [block(700, 1200), block(760, 1900)],
      candidates: [700],
    },
    {
      name: "the distance runs from the previous candidate, not from the previous block",
      blocks: [block(700, 1200), block(1300, 1650), block(1500, 1800)],
      candidates: [700, 1500],
    },
  ];
  for (const c of cases) {
    it(c.name, () => expect(breakCandidates(c.blocks, P)).toEqual(c.candidates));
  }
});

describe("page cutting (P = 1000)", () => {
  const P = 1000;
  const cases: { name: string; candidates: number[]; total: number; pages: PageSlice[] }[] = [
    { name: "a document shorter than a page is one page", candidates: [], total: 640, pages: slices([0, 640]) },
    { name: "no candidates: full pages and the rest", candidates: [], total: 2500, pages: slices([0, 1000], [1000, 2000], [2000, 2500]) },
    { name: "a remainder of 2 px is dropped", candidates: [], total: 2002, pages: slices([0, 1000], [1000, 2000]) },
    { name: "a remainder of 3 px gets its page", candidates: [], total: 2003, pages: slices([0, 1000], [1000, 2000], [2000, 2003]) },
    {
      name: "a candidate in the first half of the page is skipped for good",
      candidates: [400],
      total: 2500,
      pages: slices([0, 1000], [1000, 2000], [2000, 2500]),
    },
    {
      name: "a candidate exactly at the middle is skipped",
      candidates: [500],
      total: 1800,
      pages: slices([0, 1000], [1000, 1800]),
    },
    {
      name: "a candidate in the second half ends the page",
      candidates: [700],
      total: 2500,
      pages: slices([0, 700], [700, 1700], [1700, 2500]),
    },
    {
      name: "a candidate exactly one page down does not shorten the page",
      candidates: [1000],
      total: 1900,
      pages: slices([0, 1000], [1000, 1900]),
    },
    {
      name: "of two candidates in the second half the first wins",
      candidates: [900, 600],
      total: 1500,
      pages: slices([0, 600], [600, 1500]),
    },
    {
      name: "a skipped candidate is passed while later ones still end pages",
      candidates: [300, 800, 1400],
      total: 2600,
      pages: slices([0, 800], [800, 1400], [1400, 2400], [2400, 2600]),
    },
    {
      // An atomic block from 700 to 3000: it starts page 2 and is then cut at page height.
      name: "a block taller than a page starts the next page and is cut at page height",
      candidates: breakCandidates([{ top: 700, bottom: 3000, atomic: true }], 1000),
      total: 3100,
      pages: slices([0, 700], [700, 1700], [1700, 2700], [2700, 3100]),
    },
    {
      name: "two blocks less than a tenth apart: the page ends at the first only",
      candidates: breakCandidates(
        [
          { top: 700, bottom: 1100, atomic: true },
          { top: 780, bottom: 1900, atomic: true },
        ],
        1000,
      ),
      total: 2000,
      pages: slices([0, 700], [700, 1700], [1700, 2000]),
    },
  ];
  for (const c of cases) {
    it(c.name, () => expect(cutPages(c.candidates, c.total, P)).toEqual(c.pages));
  }

  it("covers the document without gaps or overlaps", () => {
    const pages = cutPages([650, 1400, 2210, 2290, 3900], 5123, 1000);
    expect(pages[0].top).toBe(0);
    for (let i = 1; i < pages.length; i++) expect(pages[i].top).toBe(pages[i - 1].bottom);
    expect(pages.at(-1)?.bottom).toBe(5123);
    for (const p of pages) expect(p.bottom - p.top).toBeLessThanOrEqual(1000);
  });
});

describe("drawing chunks", () => {
  const cases: [total: number, spans: [number, number][]][] = [
    [72, [[0, 72]]],
    [9000, [[0, 9000]]],
    [9001, [[0, 9000], [9000, 1]]],
    [20000, [[0, 9000], [9000, 9000], [18000, 2000]]],
  ];
  for (const [total, spans] of cases) {
    it(`H ${total}: ${spans.length} chunk(s)`, () =>
      expect(chunkSpans(total)).toEqual(spans.map(([top, height]) => ({ top, height }))));
  }

  const ink: { name: string; chunk: [number, number]; inkBottom: number; expects: boolean }[] = [
    { name: "a chunk full of content", chunk: [0, 9000], inkBottom: 30000, expects: true },
    { name: "a last chunk of the allowance only", chunk: [9000, 1], inkBottom: 8961, expects: false },
    { name: "a last chunk of padding and allowance", chunk: [9000, 40], inkBottom: 9000, expects: false },
    { name: "a last chunk holding the empty foot of the last line", chunk: [9000, 50], inkBottom: 9010, expects: false },
    { name: "a last chunk holding two lines of content", chunk: [9000, 100], inkBottom: 9060, expects: true },
    { name: "the one chunk of an empty document", chunk: [0, 72], inkBottom: 0, expects: false },
    { name: "the one chunk of a one-line document", chunk: [0, 98], inkBottom: 58, expects: true },
  ];
  for (const c of ink) {
    it(`${c.name}: ${c.expects ? "must" : "need not"} show ink`, () =>
      expect(expectsInk({ top: c.chunk[0], height: c.chunk[1] }, c.inkBottom, 48)).toBe(c.expects));
  }
});

describe("page bands from the chunks", () => {
  const cases: { name: string; slice: [number, number]; chunks: number; bands: [number, number, number, number][] }[] = [
    { name: "a page inside the first chunk", slice: [100, 1100], chunks: 2, bands: [[0, 200, 2000, 0]] },
    {
      name: "a page across a chunk boundary: the end of one chunk, the start of the next",
      slice: [8500, 9500],
      chunks: 2,
      bands: [
        [0, 17000, 1000, 0],
        [1, 0, 1000, 1000],
      ],
    },
    { name: "a page starting exactly at a chunk boundary", slice: [9000, 10000], chunks: 2, bands: [[1, 0, 2000, 0]] },
    {
      name: "the last 1 px chunk",
      slice: [8500, 9001],
      chunks: 2,
      bands: [
        [0, 17000, 1000, 0],
        [1, 0, 2, 1000],
      ],
    },
    { name: "fractional positions round to whole rows", slice: [10.25, 1010.75], chunks: 1, bands: [[0, 21, 2001, 0]] },
    { name: "a sliver under half a pixel copies nothing", slice: [500, 500.4], chunks: 1, bands: [] },
  ];
  for (const c of cases) {
    it(c.name, () =>
      expect(sliceBands({ top: c.slice[0], bottom: c.slice[1] }, c.chunks)).toEqual(
        c.bands.map(([chunk, sourceRow, rows, targetRow]) => ({ chunk, sourceRow, rows, targetRow })),
      ),
    );
  }
});

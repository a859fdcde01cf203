// Stepping through the hits, the source view's lines, and the split view's line pairing.
import { describe, expect, it } from "vitest";
import { steppedHit } from "../../src/app/searching";
import {
  sourceLineCount,
  sourceLineElement,
  sourceLines,
  sourceViewHtml,
  SOURCE_PART_LINES,
} from "../../src/app/sourceText";
import { blockOfLine, lineAt, topOf, type LineAnchors } from "../../src/app/splitSync";

describe("steppedHit", () => {
  // [case, current, count, direction, current in view, expected]
  const cases: [string, number, number, 1 | -1, boolean, number][] = [
    ["next", 2, 5, 1, true, 3],
    ["previous", 2, 5, -1, true, 1],
    ["round the end", 4, 5, 1, true, 0],
    ["round the start", 0, 5, -1, true, 4],
    ["a current hit not yet shown is shown first", 2, 5, 1, false, 2],
    ["backwards from one not shown: the one before it", 2, 5, -1, false, 1],
    ["no current hit: the first", -1, 5, 1, false, 0],
    ["no current hit, backwards: the last", -1, 5, -1, false, 4],
    ["a current hit past the marks (they changed): the first", 7, 5, 1, true, 0],
    ["one hit", 0, 1, 1, true, 0],
    ["no hits", -1, 0, 1, false, -1],
  ];
  it.each(cases)("%s", (_name, current, count, direction, shown, expected) => {
    expect(steppedHit(current, count, direction, shown)).toBe(expected);
  });
});

describe("the source view's lines", () => {
  it.each([
    ["", [""]],
    ["a", ["a"]],
    ["a\n", ["a\n"]],
    ["a\n\nb", ["a\n", "\n", "b"]],
    ["a\r\nb\n\n", ["a\r\n", "b\n", "\n"]],
  ])("%j", (text, lines) => {
    expect(sourceLines(text)).toEqual(lines);
  });

  it("numbers every line, keeps the text as it is and finds a line across parts", () => {
    const text = Array.from({ length: SOURCE_PART_LINES + 5 }, (_, i) => `<${i + 1}> & more`).join("\n");
    const view = document.createElement("pre");
    view.innerHTML = sourceViewHtml(text);
    expect(view.textContent).toBe(text);
    expect(view.children).toHaveLength(2);
    expect(sourceLineCount(view)).toBe(SOURCE_PART_LINES + 5);
    for (const n of [1, SOURCE_PART_LINES, SOURCE_PART_LINES + 1, SOURCE_PART_LINES + 5]) {
      const line = sourceLineElement(view, n);
      expect([line?.dataset.line, line?.textContent?.startsWith(`<${n}>`)]).toEqual([String(n), true]);
    }
    expect(sourceLineElement(view, SOURCE_PART_LINES + 6)).toBeNull();
    expect(sourceLineElement(view, 0)).toBeNull();
  });
});

describe("pairing lines and heights", () => {
  // Blocks starting on lines 1, 3, 3 (a list and its first item), 10, and the end after line 20,
  // at heights 0, 100, 100, 400 and 1000.
  const anchors = (lines: number[], tops: number[]): LineAnchors => ({
    count: lines.length,
    line: (i) => lines[i]!,
    top: (i) => tops[i]!,
    startsBy: (i, y) => tops[i]! <= y,
  });
  const a = anchors([1, 3, 3, 10, 21], [0, 100, 100, 400, 1000]);
  it.each([
    [-50, 1],
    [0, 1],
    [50, 2],
    [100, 3],
    [250, 6.5],
    [700, 15.5],
    [1000, 21],
    [5000, 21],
  ])("the line at height %s is %s, and back", (y, line) => {
    expect(lineAt(a, y)).toBeCloseTo(line, 5);
    if (y >= 0 && y <= 1000) expect(topOf(a, line)).toBeCloseTo(y === 100 ? 100 : y, 5);
  });

  it("gives the block a source line falls in", () => {
    const article = document.createElement("article");
    article.innerHTML =
      '<h1 data-line="1">A</h1><ul data-line="3"><li data-line="3">x</li><li data-line="4">y</li></ul><p data-line="9">z</p>';
    expect([0, 1, 2, 3, 4, 8, 9, 40].map((n) => blockOfLine(article, n)?.textContent ?? null)).toEqual([
      null,
      "A",
      "A",
      "x",
      "y",
      "y",
      "z",
      "z",
    ]);
  });
});

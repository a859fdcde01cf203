// Whether the front-matter panel shows for a loaded value.
import { describe, expect, it } from "vitest";
import { hasFrontMatterData } from "../../src/app/frontMatter";

describe("whether the panel shows", () => {
  const cases: [unknown, boolean][] = [
    [{}, true],
    [[], true],
    ["text", true],
    [3, true],
    [true, true],
    [false, false],
    [0, false],
    ["", false],
    [null, false],
    [undefined, false],
    [NaN, false],
  ];
  for (const [data, shown] of cases) {
    it(`${String(JSON.stringify(data))} ${shown ? "shows" : "hides"} the panel`, () => {
      expect(hasFrontMatterData(data)).toBe(shown);
    });
  }
});

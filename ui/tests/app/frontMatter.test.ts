// The front-matter panel text: JSON like the standard writer, bounded for alias-expanding YAML.
import { load } from "js-yaml";
import { describe, expect, it } from "vitest";
import { FRONT_MATTER_LIMIT, TRUNCATION_MARK, formatFrontMatter, hasFrontMatterData } from "../../src/app/frontMatter";

describe("formatting within the limit", () => {
  const values: [string, unknown][] = [
    ["a mapping", { title: "A", tags: ["x", "y"], n: 3, ok: true, none: null }],
    ["an empty mapping", {}],
    ["an empty list", []],
    ["nested lists", [[1, [2, []]], { a: { b: {} } }]],
    ["a text with quotes and breaks", 'say "hi"\nnow'],
    ["non-finite numbers", [Infinity, -Infinity, NaN, 1.5e300]],
    ["a date", { when: new Date(Date.UTC(2024, 0, 2)) }],
    ["undefined members", { a: undefined, b: 1, c: [undefined] }],
    ["unicode keys", { 标题: "中文", "a\"b": "x" }],
  ];
  for (const [name, value] of values) {
    it(`writes ${name} exactly as JSON.stringify with two spaces`, () => {
      expect(formatFrontMatter(value)).toBe(JSON.stringify(value, null, 2));
    });
  }
});

describe("bounded output", () => {
  it("cuts a YAML alias bomb at the limit and marks the cut", () => {
    const levels = ["a: &a [x, x, x, x, x, x, x, x, x]"];
    const names = "abcdefghi";
    for (let i = 1; i < names.length; i++) {
      const prev = names[i - 1];
      levels.push(`${names[i]}: &${names[i]} [*${prev}, *${prev}, *${prev}, *${prev}, *${prev}, *${prev}, *${prev}, *${prev}, *${prev}]`);
    }
    const data = load(levels.join("\n"));
    const text = formatFrontMatter(data);
    expect(text.length).toBe(FRONT_MATTER_LIMIT + TRUNCATION_MARK.length);
    expect(text.endsWith(TRUNCATION_MARK)).toBe(true);
    expect(text.startsWith('{\n  "a": [\n    "x",')).toBe(true);
  });
  it("cuts a single long text", () => {
    const text = formatFrontMatter("z".repeat(50), 10);
    expect(text).toBe('"zzzzzzzzz' + TRUNCATION_MARK);
  });
  it("adds no mark when the output fills the limit exactly", () => {
    expect(formatFrontMatter("abc", 5)).toBe('"abc"');
  });
  it("writes a YAML alias to its own ancestor as [Circular]", () => {
    expect(formatFrontMatter(load("a: &x\n  b: 1\n  c: *x"))).toBe('{\n  "a": {\n    "b": 1,\n    "c": [Circular]\n  }\n}');
    expect(formatFrontMatter(load("&x [1, *x]"))).toBe("[\n  1,\n  [Circular]\n]");
  });
  it("writes a shared, non-circular reference each time it occurs", () => {
    const data = load("a: &x [1]\nb: *x");
    expect(formatFrontMatter(data)).toBe(JSON.stringify(data, null, 2));
  });
  it("writes a hand-built cycle as [Circular]", () => {
    const a: Record<string, unknown> = { n: 1 };
    a.self = a;
    expect(formatFrontMatter(a)).toBe('{\n  "n": 1,\n  "self": [Circular]\n}');
  });
});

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

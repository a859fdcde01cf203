import { describe, expect, it } from "vitest";
import { renderMarkdown } from "../../src/render";
import { hasFrontMatterData, splitFrontMatter } from "../../src/render/frontMatter";

describe("splitFrontMatter", () => {
  const cases: { name: string; text: string; body: string; data: unknown; raw: string }[] = [
    { name: "a mapping", text: "---\ntitle: A\n---\n# A", body: "# A", data: { title: "A" }, raw: "title: A" },
    {
      name: "CR LF fences",
      text: "---\r\ntitle: A\r\n---\r\nBody",
      body: "Body",
      data: { title: "A" },
      raw: "title: A",
    },
    { name: "no block", text: "# A\n---\nx: 1\n---\n", body: "# A\n---\nx: 1\n---\n", data: null, raw: "" },
    {
      name: "prose loads as a text",
      text: "---\nJust some prose\n---\nrest",
      body: "rest",
      data: "Just some prose",
      raw: "Just some prose",
    },
    { name: "two fence lines only", text: "---\n---\n", body: "---\n---\n", data: null, raw: "" },
    { name: "empty block", text: "---\n\n---\nrest", body: "rest", data: null, raw: "" },
    {
      name: "second fence right below becomes content",
      text: "---\n---\na: 1\n---\nrest",
      body: "rest",
      data: { a: 1 },
      raw: "---\na: 1",
    },
    {
      name: "space after the opening fence",
      text: "--- \na: 1\n---\nrest",
      body: "--- \na: 1\n---\nrest",
      data: null,
      raw: "",
    },
    {
      name: "closing line by its first three characters",
      text: "---\na: 1\n----x\nrest",
      body: "-x\nrest",
      data: { a: 1 },
      raw: "a: 1",
    },
    {
      name: "only one line break after the closing fence",
      text: "---\na: 1\n---\n\nrest",
      body: "\nrest",
      data: { a: 1 },
      raw: "a: 1",
    },
    { name: "YAML that does not load", text: "---\na: [1, 2\n---\nrest", body: "rest", data: null, raw: "a: [1, 2" },
    { name: "YAML null", text: "---\n~\n---\nrest", body: "rest", data: null, raw: "~" },
    {
      name: "two documents",
      text: "---\na: 1\n...\nb: 2\n---\nrest",
      body: "rest",
      data: null,
      raw: "a: 1\n...\nb: 2",
    },
    {
      name: "numbers and booleans",
      text: "---\nn: 1.5\nok: true\nlist: [a, 2]\n---\n",
      body: "",
      data: { n: 1.5, ok: true, list: ["a", 2] },
      raw: "n: 1.5\nok: true\nlist: [a, 2]",
    },
    {
      name: "no block without a closing line",
      text: "---\na: 1\nno end",
      body: "---\na: 1\nno end",
      data: null,
      raw: "",
    },
  ];
  it.each(cases)("$name", ({ text, body, data, raw }) => {
    const result = splitFrontMatter(text);
    expect(result.body).toBe(body);
    expect(result.frontMatter).toEqual({ data, raw });
  });
});

describe("front matter that counts", () => {
  // [the block's YAML, whether the document's diagnostics mention front matter and the panel shows it]
  const cases: [string, boolean][] = [
    ["title: A", true],
    ["{}", true],
    ["[]", true],
    ["Just some prose", true],
    ["3", true],
    ["true", true],
    ["false", false],
    ["0", false],
    ['""', false],
    ["~", false],
    [".nan", false],
  ];
  it.each(cases)("%s: %s", async (yaml, counts) => {
    const r = await renderMarkdown(`---\n${yaml}\n---\n# Body\n`);
    expect(hasFrontMatterData(r.frontMatter.data)).toBe(counts);
    expect(r.diagnostics.some((d) => d.message.key === "fmDetected")).toBe(counts);
  });
});

// Nine levels, each repeating the one below ten times: 10^9 leaves once expanded.
const bombLines = ['a0: &a0 "lol"'];
for (let i = 1; i <= 9; i++)
  bombLines.push(
    `a${i}: &a${i} [${Array(10)
      .fill(`*a${i - 1}`)
      .join(", ")}]`,
  );
const ALIAS_BOMB = `---\n${bombLines.join("\n")}\n---\n# Body`;

describe("a YAML alias bomb", () => {
  it("lets the document render", async () => {
    const r = await renderMarkdown(ALIAS_BOMB);
    expect(r.headings.map((h) => h.id)).toEqual(["body"]);
    expect(r.diagnostics.map((d) => d.severity)).toEqual(["info"]);
  });
});

// Code is shown byte for byte: one document holding every kind of code, its contents written to
// look like what the pipeline rewrites elsewhere (callout markers, formulas, front matter, raw
// tags, footnote references, entities), rendered with LF and with CRLF line ends.
import { afterEach, describe, expect, it } from "vitest";
import { armCodeCopy } from "../../src/enhance/contentControls";
import { rendered } from "./helpers";

// The lines every code block holds; the first is also the block's first line.
const LINES = [
  "---",
  "title: a & b",
  "---",
  "> [!NOTE]",
  "> [!WARNING] Title",
  "> plain quote",
  "$x$ and $y$",
  "$$",
  "E=mc^2",
  "$$",
  "<g> <script>alert(1)</script> <svg><path/></svg>",
  "[^1] :smile: &amp; &lt; \\ \\* 1\\. end\\",
  "***",
  "a\ttab\t\tand two",
  "中文 עברית 🎉 👩‍💻",
];

// Fenced code keeps a line's leading tab; indented code reads it as the indent itself.
const FENCED = [...LINES, "\tleading tab"].join("\n");
const INDENTED = LINES.join("\n");

// Inline code: no line ends and no surrounding spaces, which a code span would take off.
const SPANS = [
  "> [!NOTE]",
  "[!WARNING]",
  "$x$",
  "$$",
  "<g>",
  "<script>",
  "---",
  "[^1]",
  ":smile:",
  "&amp;",
  "\\",
  "a\tb",
  "***",
  "中文 עברית 🎉",
];

const DOCUMENT = [
  "```yaml",
  FENCED,
  "```",
  "",
  "A paragraph with a note[^1].",
  "",
  "~~~",
  FENCED,
  "```",
  "~~~",
  "",
  INDENTED.split("\n")
    .map((line) => `    ${line}`)
    .join("\n"),
  "",
  SPANS.map((span) => `\`${span}\``).join(" and "),
  "",
  "[^1]: The note.",
  "",
].join("\n");

// In document order: the backtick block, the tilde block (with its inner fence line), the
// indented block, then the spans. A block's final line break ends its last line and is no content.
const BLOCKS = [FENCED, `${FENCED}\n\`\`\``, INDENTED];
const EXPECTED = [...BLOCKS, ...SPANS];

function withoutFinalBreak(text: string): string {
  return text.endsWith("\n") ? text.slice(0, -1) : text;
}

afterEach(() => {
  Reflect.deleteProperty(navigator, "clipboard");
});

describe.each([
  { ends: "LF", text: DOCUMENT },
  { ends: "CRLF", text: DOCUMENT.replaceAll("\n", "\r\n") },
])("code in a document with $ends line ends", ({ text }) => {
  it("keeps every code element's text as written", async () => {
    const { root } = await rendered(text);
    const blocks = Array.from(root.querySelectorAll("pre code"), (code) => withoutFinalBreak(code.textContent ?? ""));
    const spans = Array.from(root.querySelectorAll(":not(pre) > code"), (code) => code.textContent);
    expect([...blocks, ...spans]).toEqual(EXPECTED);
  });

  it("copies every block's text as written", async () => {
    const { root } = await rendered(text);
    const copied: string[] = [];
    Object.defineProperty(navigator, "clipboard", {
      configurable: true,
      value: { writeText: async (t: string) => void copied.push(t) },
    });
    armCodeCopy(root, (key) => key);
    for (const button of Array.from(root.querySelectorAll<HTMLElement>(".code-copy"))) button.click();
    expect(copied.map(withoutFinalBreak)).toEqual(BLOCKS);
  });
});

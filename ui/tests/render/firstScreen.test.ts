// The first screen of a long document, rendered ahead of the whole: where it may end, what it
// shows, and that it leaves the latest render's diagrams alone.
import { describe, expect, it } from "vitest";
import { diagramSource, renderFirstScreen, renderInPage } from "../../src/render";
import { FIRST_SCREEN_CHARS, FIRST_SCREEN_MIN_CHARS, firstScreenCut } from "../../src/render/render";

const para = (i: number) => `Paragraph ${i} ${"with some words ".repeat(12)}end.`;
// Paragraphs of about 200 characters each, separated by blank lines, up to `chars` characters.
function prose(chars: number, from = 0): string {
  const out: string[] = [];
  let size = 0;
  for (let i = from; size < chars; i++) {
    out.push(para(i));
    size += para(i).length + 2;
  }
  return `${out.join("\n\n")}\n\n`;
}

// Where the cut falls, as the text around it: the end of what is kept and the start of the rest.
function around(text: string): string | null {
  const cut = firstScreenCut(text);
  return cut === null
    ? null
    : `${JSON.stringify(text.slice(cut - 12, cut))} | ${JSON.stringify(text.slice(cut, cut + 12))}`;
}

describe("firstScreenCut", () => {
  // Prose ending this many characters before (negative) or after the first screen's length.
  const upTo = (offset: number) => prose(FIRST_SCREEN_CHARS + offset);
  const fenced = (fence: string) =>
    `${upTo(-1000)}${fence}js\n${"let x = 1;\n\n".repeat(400)}${fence}\n\nAfter the code.\n\n${prose(20_000)}`;
  const CASES: [string, string, RegExp | null][] = [
    ["prose: at the first blank line past the first screen", prose(40_000), /end\.\\n\\n" \| "Paragraph/],
    ["a fenced block with blank lines inside: after it closes", fenced("```"), /```\\n\\n" \| "After the c/],
    ["a tilde fence: after it closes", fenced("~~~"), /~~~\\n\\n" \| "After the c/],
    [
      "a display formula with blank lines: after it closes",
      `${upTo(-200)}$$\na\n\n${"b\n\n".repeat(300)}$$\n\nAfter the formula.\n\n${prose(20_000)}`,
      /\$\$\\n\\n" \| "After the f/,
    ],
    [
      "front matter longer than a screen: after it ends",
      `---\n${"key: value\n\n".repeat(1500)}---\n\nBody starts.\n\n${prose(20_000)}`,
      /---\\n\\n" \| "Body start/,
    ],
    [
      "never before a list item, which would join the list above",
      `${upTo(12)}- one\n\n- two\n\n1. three\n\n* four\n\nAfter the list.\n\n${prose(20_000)}`,
      /four\\n\\n" \| "After the l/,
    ],
    [
      "never before an indented line, which would go on the block above",
      `${upTo(12)}- item\n\n    more of it\n\nAfter the item.\n\n${prose(20_000)}`,
      /of it\\n\\n" \| "After the i/,
    ],
    ["one paragraph longer than the search: no cut", `${"word ".repeat(20_000)}\n\n${prose(1000)}`, null],
    [
      "a long table: between two of its rows",
      `${prose(2000)}| a | b |\n|---|:-:|\n${"| 1 | 2 |\n".repeat(3000)}`,
      /\| 1 \| 2 \|\\n" \| "\| 1 \| 2 \|\\n/,
    ],
    [
      "pipe lines under no delimiter row are no table",
      `${prose(2000)}${"| not a table |\n".repeat(3000)}\nAfter.\n`,
      /table \|\\n\\n" \| "After\.\\n"/,
    ],
    [
      "a delimiter row of another width makes no table",
      `${prose(2000)}| a | b |\n|---|\n${"| 1 | 2 |\n".repeat(3000)}`,
      null,
    ],
    [
      "a table in a list item is not cut",
      `${prose(2000)}- item\n\n  | a |\n  |---|\n${"  | 1 |\n".repeat(3000)}\nAfter.\n`,
      /1 \|\\n\\n" \| "After\.\\n"/,
    ],
  ];
  it.each(CASES)("%s", (_name, text, expected) => {
    const where = around(text);
    if (expected === null) expect(where).toBeNull();
    else expect(where).toMatch(expected);
  });
});

describe("renderFirstScreen", () => {
  it("renders nothing ahead for a short document", () => {
    expect(renderFirstScreen(prose(FIRST_SCREEN_MIN_CHARS - 500))).toBeNull();
  });

  it("shows the beginning as a render of that beginning alone would", async () => {
    const text = `# Title\n\n${prose(60_000)}`;
    const html = renderFirstScreen(text);
    const cut = firstScreenCut(text) as number;
    expect(html).toBe((await renderInPage(text.slice(0, cut))).html);
    expect(html).toContain("<h1");
    expect(html).not.toContain(para(200));
  });

  it("shows the head and first rows of a document that is one long table", () => {
    const rows = Array.from({ length: 5000 }, (_, i) => `| ${i} | cell ${i} |`).join("\n");
    const html = renderFirstScreen(`| n | text |\n|---|---|\n${rows}\n`) ?? "";
    const shown = Array.from(html.matchAll(/<td>(\d+)<\/td>/g), (m) => Number(m[1]));
    expect(html).toContain("<th>text</th>");
    expect(shown.length).toBeGreaterThan(100);
    expect(shown).toEqual(shown.map((_, i) => i));
    expect(shown.length).toBeLessThan(5000);
  });

  it("leaves the diagrams of the latest render where the enhancement reads them", async () => {
    await renderInPage("```mermaid\ngraph TD; shown-->here\n```\n");
    const html = renderFirstScreen(`\`\`\`mermaid\ngraph TD; ahead-->one\n\`\`\`\n\n${prose(60_000)}`);
    expect(html).toContain('data-src="graph TD; ahead--&gt;one');
    expect(diagramSource(0)).toBe("graph TD; shown-->here");
    expect(diagramSource(1)).toBeNull();
  });
});

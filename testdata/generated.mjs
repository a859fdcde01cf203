// Generated documents for the benchmarks and tests: deterministic mixed, formula-heavy,
// footnote-heavy, sectioned and diagram texts.

function random(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

const WORDS = (
  "the viewer renders every document locally and keeps the reader's place while the file " +
  "changes on disk formulas code tables and diagrams stand beside ordinary prose which makes " +
  "up most of a real document written by people who explain how a system works and why"
).split(" ");

function sentence(rnd, n = 8 + Math.floor(rnd() * 12)) {
  const words = [];
  for (let i = 0; i < n; i++) words.push(WORDS[Math.floor(rnd() * WORDS.length)]);
  const s = words.join(" ");
  return s[0].toUpperCase() + s.slice(1) + ".";
}

const CODE = {
  js: "export function total(items) {\n  let sum = 0;\n  for (const item of items) sum += item.price * item.count;\n  return sum; // cents\n}\n",
  python: "def total(items):\n    \"\"\"Sum of prices.\"\"\"\n    return sum(i.price * i.count for i in items if i.count > 0)\n",
  rust: "fn total(items: &[Item]) -> u64 {\n    items.iter().map(|i| i.price * i.count).sum()\n}\n",
  go: "func Total(items []Item) (sum int) {\n\tfor _, it := range items {\n\t\tsum += it.Price * it.Count\n\t}\n\treturn\n}\n",
  sql: "SELECT name, SUM(price * count) AS total\nFROM items JOIN orders USING (id)\nWHERE count > 0\nGROUP BY name ORDER BY total DESC;\n",
  bash: "for f in *.md; do\n  wc -c \"$f\" | awk '{ print $1 }'\ndone\n",
  json: "{\n  \"name\": \"quex\",\n  \"items\": [1, 2, 3],\n  \"nested\": { \"ok\": true }\n}\n",
  cpp: "#include <vector>\nint total(const std::vector<int>& v) {\n  int s = 0;\n  for (int x : v) s += x;\n  return s;\n}\n",
  foo: "some text in a language the highlighter does not know\n",
};
const LANGS = Object.keys(CODE);
const INLINE_MATH = ["$x^2$", "$a_i + b_i$", "$\\alpha \\le \\beta$", "$\\frac{1}{n}\\sum_i x_i$", "$e^{i\\pi} + 1 = 0$"];
const DISPLAY_MATH = [
  "$$\n\\int_0^1 f(x)\\,dx = F(1) - F(0)\n$$",
  "$$\n\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}\n$$",
  "$$\nA = \\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}\n$$",
];
const CALLOUTS = ["NOTE", "TIP", "WARNING", "CAUTION", "IMPORTANT"];

function paragraph(rnd, footnote) {
  const parts = [];
  for (let i = 0; i < 4; i++) {
    let s = sentence(rnd);
    const r = rnd();
    if (r < 0.15) s = s.replace(/ (\w+) /, " **$1** ");
    else if (r < 0.3) s = s.replace(/ (\w+) /, " *$1* ");
    else if (r < 0.4) s = s.replace(/ (\w+) /, " `$1()` ");
    else if (r < 0.5) s = s.replace(/ (\w+) /, " [$1](https://example.org/$1) ");
    else if (r < 0.65) s = s.replace(/ (\w+) /, ` ${INLINE_MATH[Math.floor(rnd() * INLINE_MATH.length)]} `);
    parts.push(s);
  }
  if (footnote) parts.push(`See the note[^${footnote}].`);
  return parts.join(" ");
}

function nestedList(rnd) {
  const lines = [];
  for (let i = 0; i < 4; i++) {
    lines.push(`- ${i === 0 ? "[x] " : i === 1 ? "[ ] " : ""}${sentence(rnd, 6)}`);
    for (let j = 0; j < 2; j++) {
      lines.push(`  ${j + 1}. ${sentence(rnd, 5)}`);
      if (rnd() < 0.5) lines.push(`     - ${sentence(rnd, 4)}`);
    }
  }
  return lines.join("\n");
}

function table(rnd) {
  const rows = ["| Name | Count | Price | Note |", "|:-----|------:|:-----:|------|"];
  for (let i = 0; i < 6; i++) {
    rows.push(`| item ${i} | ${Math.floor(rnd() * 100)} | ${(rnd() * 50).toFixed(2)} | ${sentence(rnd, 3)} |`);
  }
  return rows.join("\n");
}

function codeBlock(rnd) {
  const lang = LANGS[Math.floor(rnd() * LANGS.length)];
  return "```" + lang + "\n" + CODE[lang] + "```";
}

function callout(rnd) {
  const type = CALLOUTS[Math.floor(rnd() * CALLOUTS.length)];
  return `> [!${type}] ${sentence(rnd, 3).slice(0, -1)}\n>\n> ${sentence(rnd)}`;
}

function diagram(n) {
  return "```mermaid\ngraph TD\n  A[\"Start " + n + "\"] --> B{Open?}\n  B -->|yes| C[Render]\n  B -->|no| D[Wait]\n```";
}

/** A realistic mixed document of at least `bytes` characters. */
export function mixedDocument(bytes, seed = 1) {
  const rnd = random(seed);
  const blocks = ["---\ntitle: Benchmark document\ntags: [bench, quex]\n---", "# Benchmark document"];
  let size = 0;
  let section = 0;
  let diagrams = 0;
  while (size < bytes) {
    section++;
    const notes = [];
    const add = (b) => {
      blocks.push(b);
      size += b.length + 2;
    };
    add(`## Section ${section}: ${sentence(rnd, 3).slice(0, -1)}`);
    for (let i = 0; i < 3; i++) {
      const fn = rnd() < 0.3 ? `s${section}n${i}` : null;
      if (fn) notes.push(fn);
      add(paragraph(rnd, fn));
    }
    add(nestedList(rnd));
    if (section % 2 === 0) add(table(rnd));
    add(codeBlock(rnd));
    if (section % 3 === 0) add(DISPLAY_MATH[section % DISPLAY_MATH.length]);
    if (section % 4 === 0) add(callout(rnd));
    if (section % 5 === 0) add(`### Details\n\n${paragraph(rnd, null)}`);
    // "A few" diagrams: one per ~200 KB.
    if (size > diagrams * 200_000 + 100_000) add(diagram(++diagrams));
    for (const fn of notes) add(`[^${fn}]: ${sentence(rnd, 6)}`);
  }
  return blocks.join("\n\n") + "\n";
}

/** Lecture-note style: every sentence holds formulas, with a display formula every few paragraphs. */
export function formulaDocument(bytes, seed = 2) {
  const rnd = random(seed);
  const pick = (list) => list[Math.floor(rnd() * list.length)];
  const blocks = [];
  let size = 0;
  while (size < bytes) {
    const sentences = [];
    for (let i = 0; i < 4; i++) sentences.push(`${sentence(rnd, 5).slice(0, -1)} ${pick(INLINE_MATH)} and ${pick(INLINE_MATH)}.`);
    const b = rnd() < 0.25 ? pick(DISPLAY_MATH) : sentences.join(" ");
    blocks.push(b);
    size += b.length + 2;
  }
  return blocks.join("\n\n") + "\n";
}

/** A document with a footnote reference in every sentence and all definitions at the end. */
export function footnoteDocument(bytes, seed = 3) {
  const rnd = random(seed);
  const paragraphs = [];
  const definitions = [];
  let size = 0;
  let n = 0;
  while (size < bytes) {
    const sentences = [];
    for (let i = 0; i < 3; i++) {
      n++;
      sentences.push(`${sentence(rnd, 6).slice(0, -1)}[^n${n}].`);
      definitions.push(`[^n${n}]: ${sentence(rnd, 5)}`);
    }
    const p = sentences.join(" ");
    paragraphs.push(p);
    size += p.length + 2 + definitions.slice(-3).join("\n\n").length + 6;
  }
  return paragraphs.join("\n\n") + "\n\n" + definitions.join("\n\n") + "\n";
}

/**
 * Numbered sections of the everyday constructs: a paragraph with inline marks, a link, a formula
 * and Chinese text, a nested list, a table, a listing and a quotation. It stops once the text
 * holds `bytes` UTF-8 bytes or `sections` sections. With `displayFormulas` every section ends in
 * a display formula; with `diagramEvery` every n-th section also holds a flowchart.
 * @param {{ bytes?: number, sections?: number, title?: string, displayFormulas?: boolean, diagramEvery?: number }} options
 */
export function sectionsDocument({ bytes = Infinity, sections = Infinity, title = "Benchmark document", displayFormulas = false, diagramEvery = 0 }) {
  const parts = [`# ${title}`, ""];
  let size = Buffer.byteLength(parts[0], "utf8") + 2;
  for (let i = 1; size < bytes && i <= sections; i++) {
    const lines = [
      `## Section ${i}: 第 ${i} 节`,
      "",
      `Paragraph ${i} with **bold**, *italic*, \`code\`, a [link](https://example.com/${i}) and a formula $x_${i % 10} + y^2$. ` +
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore. " +
        "中文内容用于测试字数统计、搜索与渲染速度，像打开 PDF 一样打开 Markdown。",
      "",
      "- item one",
      "- item two with `inline`",
      "  - nested item",
      "",
      "| Key | Value | Note |",
      "|---|---:|---|",
      `| a${i} | ${i * 3} | first |`,
      `| b${i} | ${i * 7} | second |`,
      "",
      "```js",
      `function f${i}(x) {`,
      `  return x * ${i} + "text";`,
      "}",
      "```",
      "",
      "> A quotation that runs over a line or two of text so that it wraps in the reading pane.",
      "",
    ];
    if (displayFormulas) lines.push("$$", `\\sum_{k=1}^{${i}} k^2 = \\frac{${i}(${i}+1)(2\\cdot ${i}+1)}{6}`, "$$", "");
    if (diagramEvery > 0 && i % diagramEvery === 0) {
      lines.push("```mermaid", `graph LR; A${i}[Start ${i}] --> B${i}{Check} --> C${i}[Done]; B${i} --> D${i}[Retry]`, "```", "");
    }
    const section = lines.join("\n");
    parts.push(section);
    size += Buffer.byteLength(section, "utf8") + 1;
  }
  return parts.join("\n");
}

/** `diagrams` flowcharts, each after about `proseBytes / diagrams` of sections, then `images` local images under pics/. */
export function diagramDocument(diagrams, images, proseBytes = 0) {
  const parts = ["# Diagrams and images", ""];
  for (let i = 0; i < diagrams; i++) {
    if (proseBytes > 0) parts.push(sectionsDocument({ bytes: proseBytes / diagrams, title: `Part ${i}` }), "");
    parts.push(`## Diagram ${i}`, "", "```mermaid", "graph TD", `  A${i}[Start ${i}] --> B${i}{Decide}`, `  B${i} -->|yes| C${i}[Finish]`, `  B${i} -->|no| D${i}[Retry] --> A${i}`, "```", "");
  }
  for (let i = 0; i < images; i++) parts.push(`![picture ${i}](pics/p${i}.png)`, "");
  return parts.join("\n");
}

/** `count` sequence diagrams of `messages` messages each between three actors, nothing else. */
export function sequenceDiagramsDocument(count, messages) {
  const actors = ["A", "B", "C"];
  const parts = [];
  for (let i = 0; i < count; i++) {
    const lines = ["```mermaid", "sequenceDiagram"];
    for (let m = 0; m < messages; m++) lines.push(`  ${actors[m % 3]}->>${actors[(m + 1) % 3]}: hi ${m}`);
    parts.push(lines.join("\n"), "```", "");
  }
  return parts.join("\n");
}

/** `count` two-node flowcharts, nothing else. */
export function smallDiagramsDocument(count) {
  const parts = [];
  for (let i = 0; i < count; i++) parts.push("```mermaid", "flowchart LR", `  A${i} --> B${i}`, "```", "");
  return parts.join("\n");
}

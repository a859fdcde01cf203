// A real-size book to measure and compare with: many chapters of long paragraphs with inline
// code and formulas, listings in several languages, figures, tables, lists, quotes, callouts,
// display formulas, footnotes and a few diagrams. Deterministic: every run writes the same book.
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { paragraph, sectionTitle } from "./chapter.mjs";

// The repository's root: the figures are copies of the sample's banner.
const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");

const LISTINGS = [
  (n) => [
    "```rust",
    `/// Step ${n} of the pipeline.`,
    `pub fn step_${n}(input: &[u32]) -> Vec<u32> {`,
    `    let mut out = Vec::with_capacity(input.len());`,
    `    for (i, x) in input.iter().enumerate() {`,
    `        if i % ${(n % 5) + 2} == 0 { out.push(x * ${n}); } else { out.push(x + 1); }`,
    "    }",
    "    out",
    "}",
    "```",
  ],
  (n) => [
    "```python",
    `def chapter_${n}(rows, limit=${n * 3}):`,
    `    """Sum the rows of chapter ${n} up to a limit."""`,
    "    total = 0",
    "    for row in rows:",
    "        if total > limit:",
    "            break",
    "        total += sum(x * 2 for x in row)  # doubled",
    `    return {"chapter": ${n}, "total": total}`,
    "```",
  ],
  (n) => [
    "```c",
    "#include <stdio.h>",
    "",
    `static int table_${n}[${(n % 7) + 3}];`,
    "",
    "int main(void) {",
    `    for (int i = 0; i < ${(n % 7) + 3}; i++) table_${n}[i] = i * ${n};`,
    `    printf("chapter %d\\n", ${n});`,
    "    return 0;",
    "}",
    "```",
  ],
  (n) => [
    "```bash",
    `# Build chapter ${n} and check its output`,
    `for f in src/ch${n}/*.md; do`,
    '  pandoc "$f" -o "out/$(basename "$f" .md).html" || exit 1',
    "done",
    `grep -c "Figure" out/*.html | sort -t: -k2 -n | tail -${(n % 4) + 1}`,
    "```",
  ],
  (n) => [
    "```js",
    `export async function load${n}(url) {`,
    "  const res = await fetch(url);",
    `  if (!res.ok) throw new Error(\`chapter ${n}: \${res.status}\`);`,
    "  const data = await res.json();",
    `  return data.items.filter((x) => x.rank > ${n}).map(({ id, name }) => ({ id, name }));`,
    "}",
    "```",
  ],
];

const FORMULAS = [
  "\\int_{-\\infty}^{\\infty} e^{-x^2}\\,dx = \\sqrt{\\pi}",
  "\\sum_{k=1}^{n} k^2 = \\frac{n(n+1)(2n+1)}{6}",
  "\\mathbf{A}\\mathbf{x} = \\lambda \\mathbf{x}, \\qquad \\det(\\mathbf{A} - \\lambda I) = 0",
  "P(A \\mid B) = \\frac{P(B \\mid A)\\,P(A)}{P(B)}",
  "\\nabla \\cdot \\mathbf{E} = \\frac{\\rho}{\\varepsilon_0}",
];

const INLINE_MATH = ["$O(n \\log n)$", "$x^2 + y^2 = r^2$", "$\\alpha_i$", "$e^{i\\pi} + 1 = 0$", "$\\sqrt{2}$"];

const MERMAID = ["```mermaid", "flowchart LR", "  A[Draft] --> B{Review}", "  B -->|ok| C[Publish]", "  B -->|changes| A", "```"];

function table(n) {
  const rows = ["| Step | Input | Output | Note |", "|---:|:---|---:|:---|"];
  for (let i = 1; i <= 6; i++) rows.push(`| ${i} | value ${i * n} | ${i * n * 3} | ${sectionTitle(n * 10 + i)} |`);
  return rows.join("\n");
}

/**
 * The title of chapter `n` as its heading shows it.
 * @param {number} n
 * @returns {string}
 */
export function chapterTitle(n) {
  return `Chapter ${n}: ${sectionTitle(n * 13).slice(sectionTitle(n * 13).indexOf(":") + 2)}`;
}

// The id the viewer gives a heading with this text.
const slug = (title) => title.toLowerCase().replace(/[^\p{L}\p{N}\s-]/gu, "").replace(/\s/g, "-");

// A paragraph with inline code, a link and, in some, an inline formula.
function richParagraph(seed, k) {
  const words = paragraph(seed, k).split(" ");
  words.splice(12, 0, `\`value_${seed}_${k}\``);
  words.splice(30, 0, `**${words[30]}**`);
  words.splice(44, 0, `[see chapter ${(seed % 112) + 1}](#${slug(chapterTitle((seed % 112) + 1))})`);
  if ((seed + k) % 3 === 0) words.splice(60, 0, INLINE_MATH[(seed + k) % INLINE_MATH.length]);
  return words.join(" ");
}

// One chapter: its sections, listings, figures, tables and formulas.
function bookChapter(n) {
  const parts = [`# ${chapterTitle(n)}`, "", richParagraph(n * 7, 1), ""];
  for (let s = 1; s <= 4; s++) {
    const seed = n * 7 + s;
    parts.push(`## ${n}.${s} ${sectionTitle(seed)}`, "");
    parts.push(richParagraph(seed, 1), "", richParagraph(seed, 2), "");
    if (s === 1) parts.push(...LISTINGS[n % LISTINGS.length](n), "");
    if (s === 2 && n % 2 === 0) parts.push(`![Figure ${n}.${s}: ${sectionTitle(seed + 1)}](images/fig-${n % 12}.png)`, "");
    if (s === 2 && n % 3 === 0) parts.push("$$", FORMULAS[n % FORMULAS.length], "$$", "");
    if (s === 3 && n % 4 === 1) parts.push(table(n), "");
    if (s === 3 && n % 5 === 2) parts.push(`- ${sectionTitle(seed + 2)}`, `- ${sectionTitle(seed + 3)}`, `  - ${sectionTitle(seed + 4)}`, `- [x] ${sectionTitle(seed + 5)}`, "");
    if (s === 3 && n % 6 === 3) parts.push(`> [!TIP]`, `> ${paragraph(seed, 9)}`, "");
    if (s === 3 && n % 7 === 4) parts.push(`> ${paragraph(seed, 8)}`, "");
    if (s === 3 && n % 9 === 5) parts.push(`A closing remark with a note.[^n${n}]`, "", `[^n${n}]: ${paragraph(seed, 7)}`, "");
    if (s === 3 && n % 30 === 10) parts.push(...MERMAID, "");
    parts.push(richParagraph(seed, 3), "");
  }
  return parts.join("\n");
}

/**
 * The book's Markdown: `chapters` chapters, `copies` times over (a longer book of the same kind).
 * @param {{ chapters?: number, copies?: number }} [options]
 * @returns {string}
 */
export function bookText({ chapters = 112, copies = 1 } = {}) {
  const one = Array.from({ length: chapters }, (_, i) => bookChapter(i + 1)).join("\n");
  return Array.from({ length: copies }, () => one).join("\n");
}

/**
 * Writes the book as `name` in `folder` with its figures; returns the document's path.
 * @param {string} folder
 * @param {{ name?: string, chapters?: number, copies?: number }} [options]
 * @returns {string}
 */
export function writeBook(folder, { name = "book.md", ...options } = {}) {
  mkdirSync(path.join(folder, "images"), { recursive: true });
  const banner = path.join(REPO_ROOT, "samples", "images", "banner.png");
  for (let i = 0; i < 12; i++) copyFileSync(banner, path.join(folder, "images", `fig-${i}.png`));
  const file = path.join(folder, name);
  writeFileSync(file, bookText(options), "utf8");
  return file;
}

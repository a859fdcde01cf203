// A real-size chapter to read in: long sections with code, images, a formula, diagrams, lists,
// a table and callouts, each paragraph worded differently so a reader's place is unambiguous.
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

// The repository's root: the images are copies of the sample's banner.
const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");

const WORDS = (
  "reader margin chapter window detail river season measure harbour signal pattern lantern " +
  "thread garden copper circuit ledger meadow anchor compass orbit vessel canvas fabric " +
  "archive beacon cinder granite hollow island juniper kettle lattice marble nectar oyster " +
  "pebble quarry ribbon saddle tunnel velvet willow yonder zephyr ember falcon glacier"
).split(" ");

// A small deterministic generator, so that every run writes the same chapter.
function words(seed, count) {
  let a = (seed * 2654435761) >>> 0;
  const out = [];
  for (let i = 0; i < count; i++) {
    // mulberry32
    a = (a + 0x6d2b79f5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    out.push(WORDS[((t ^ (t >>> 14)) >>> 0) % WORDS.length]);
  }
  return out;
}

/**
 * One long paragraph that starts with its own label, e.g. "S7 P2.", then ~90 words.
 * @param {number} section
 * @param {number} index
 * @returns {string}
 */
export function paragraph(section, index) {
  const body = words(section * 31 + index, 90).join(" ");
  return `S${section} P${index}. ${body.charAt(0).toUpperCase()}${body.slice(1)}.`;
}

function codeListing(section) {
  const lines = [`// Listing of section ${section}`, `export function step${section}(input) {`];
  for (let i = 0; i < 22; i++) lines.push(`  const v${i} = input.map((x) => x * ${i + section} + ${i}); // ${words(section + i, 4).join(" ")}`);
  lines.push("  return input;", "}");
  return ["```js", ...lines, "```"].join("\n");
}

function longList(section) {
  const items = [];
  for (let i = 1; i <= 28; i++) {
    items.push(`- Item ${i} of section ${section}: ${words(section * 100 + i, 14).join(" ")}.`);
    if (i % 7 === 0) items.push(`  - Nested note ${i}: ${words(section * 200 + i, 9).join(" ")}.`);
  }
  return items.join("\n");
}

function table(section) {
  const rows = ["| Row | Name | Value | Remark |", "|----:|:-----|------:|:-------|"];
  for (let i = 1; i <= 18; i++) rows.push(`| ${i} | ${words(section + i * 3, 2).join(" ")} | ${i * section} | ${words(i * 7 + section, 6).join(" ")} |`);
  return rows.join("\n");
}

const MERMAID = [
  "```mermaid",
  "flowchart TD",
  "  A[Save the file] --> B(read_markdown)",
  "  B --> C{render}",
  "  C --> D[Article]",
  "  C --> E[Outline]",
  "  D --> F[Enhancement]",
  "  F --> G[Images]",
  "  F --> H[Diagrams]",
  "  H --> I[Settled]",
  "```",
].join("\n");

const FORMULA = ["$$", "\\int_{-\\infty}^{\\infty} e^{-x^2}\\,dx = \\sqrt{\\pi} \\qquad \\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}", "$$"].join("\n");

/**
 * The title of section `n` as its heading shows it.
 * @param {number} n
 * @returns {string}
 */
export function sectionTitle(n) {
  return `Section ${n}: ${words(n * 977, 2).join(" ")}`;
}

/**
 * The chapter's Markdown: a title, an introduction and `count` sections of four to six long
 * paragraphs; every third has a code listing, every fourth an image, and some carry a formula, a
 * diagram, a long list, a table, a callout or a sub-section.
 * @param {number} [count]
 * @returns {string}
 */
export function chapterText(count = 24) {
  const parts = ["# A chapter to read in", "", paragraph(0, 1), ""];
  for (let n = 1; n <= count; n++) {
    parts.push(`## ${sectionTitle(n)}`, "");
    const paragraphs = 4 + (n % 3);
    for (let k = 1; k <= paragraphs; k++) {
      parts.push(paragraph(n, k), "");
      if (k === 2 && n % 3 === 0) parts.push(codeListing(n), "");
      if (k === 2 && n % 4 === 0) parts.push(`![Figure of section ${n}](images/figure-${n}.png)`, "");
      if (k === 1 && n === 5) parts.push(FORMULA, "");
      if (k === 3 && (n === 7 || n === 15)) parts.push(MERMAID, "");
      if (k === 2 && n === 10) parts.push(longList(n), "");
      if (k === 3 && n === 12) parts.push(table(n), "");
      if (k === 1 && n === 9) parts.push(`> [!NOTE]\n> ${paragraph(n, 90)}\n>\n> ${paragraph(n, 91)}`, "");
      if (k === 3 && n % 5 === 1) parts.push(`### Sub-section ${n}.1`, "");
    }
  }
  return parts.join("\n");
}

/**
 * Writes the chapter as `name` in `folder`, with the images it shows (copies of the sample's
 * banner), and returns the document's path.
 * @param {string} folder
 * @param {string} [text]
 * @param {string} [name]
 * @returns {string}
 */
export function writeChapter(folder, text = chapterText(), name = "chapter.md") {
  mkdirSync(path.join(folder, "images"), { recursive: true });
  const banner = path.join(REPO_ROOT, "samples", "images", "banner.png");
  for (const m of text.matchAll(/\]\((images\/[^)]+\.png)\)/g)) copyFileSync(banner, path.join(folder, m[1]));
  const file = path.join(folder, name);
  writeFileSync(file, text, "utf8");
  return file;
}

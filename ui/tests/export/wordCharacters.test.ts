// Characters XML 1.0 forbids, anywhere in a document, still give a Word file whose every part is
// well-formed XML, read from its bytes by a real XML parser (xmllint).
import { spawnSync } from "node:child_process";
import { Packer } from "docx";
import { describe, expect, it } from "vitest";
import { renderInPage } from "../../src/render";
import { wordDocument } from "../../src/export/word/document";
import { convertContent } from "../../src/export/word/convertToDocx";
import { fakeDeps, text } from "./wordXml";
import { readZip } from "./zip";

// "a" and "b" around the character in every place the document has text.
const documentWith = (c: string) =>
  [
    "---",
    `title: Ta${c}b`,
    "---",
    "",
    `# Ha${c}b`,
    "",
    `Pa${c}b with a [la${c}b](https://example.com/u${c}v) and a note.[^n]`,
    "",
    "```text",
    `ca${c}b`,
    "```",
    "",
    `| hA${c}B |`,
    "|---|",
    `| da${c}b |`,
    "",
    "$$",
    `\\text{fa${c}b} + x`,
    "$$",
    "",
    `Inline $\\text{ia${c}b}$.`,
    "",
    `[^n]: Na${c}b.`,
    "",
  ].join("\n");

const FORBIDDEN: [name: string, char: string][] = [
  ["U+FFFE", "\uFFFE"],
  ["U+FFFF", "\uFFFF"],
  ["U+0001", "\u0001"],
  ["U+001F", "\u001F"],
  ["a lone high surrogate", "\uD800"],
  ["a lone low surrogate", "\uDC00"],
];

/** xmllint's complaint about one part, or "" when it is well-formed. */
function xmlProblem(bytes: Buffer): string {
  const r = spawnSync("xmllint", ["--noout", "-"], { input: bytes, encoding: "utf8" });
  if (r.error) throw r.error;
  return r.status === 0 ? "" : r.stderr || `xmllint exited ${r.status}`;
}

async function wordPartsOf(markdown: string): Promise<Map<string, Buffer>> {
  const article = document.createElement("article");
  article.innerHTML = (await renderInPage(markdown)).html;
  const blocks = await convertContent(article, fakeDeps());
  return readZip(new Uint8Array(await Packer.toBuffer(wordDocument(blocks))));
}

describe("characters XML forbids", () => {
  for (const [name, c] of FORBIDDEN) {
    it(`${name}: every part is well-formed and the text around it stays`, async () => {
      const parts = await wordPartsOf(documentWith(c));
      const xmlParts = [...parts.keys()].filter((n) => /\.(xml|rels)$/.test(n));
      expect(xmlParts).toContain("word/document.xml");
      for (const part of xmlParts) expect(xmlProblem(parts.get(part)!), part).toBe("");
      const body = new DOMParser().parseFromString(parts.get("word/document.xml")!.toString("utf8"), "application/xml");
      // KaTeX refuses a control character, so the formula then comes as its source text.
      const math = Array.from(body.getElementsByTagName("m:t"), (t) => t.textContent).join("");
      const notes = new DOMParser().parseFromString(
        parts.get("word/footnotes.xml")!.toString("utf8"),
        "application/xml",
      );
      const words = text(body.documentElement) + text(notes.documentElement) + math;
      for (const kept of ["Hab", "Pab", "lab", "cab", "hAB", "dab", "Nab", "fab", "iab"]) expect(words).toContain(kept);
    });
  }
});

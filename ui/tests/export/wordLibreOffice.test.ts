// Equations as LibreOffice shows them: a small Word file converted to PDF by LibreOffice itself,
// whose text must hold the formulas and none of the "¿" it puts where it cannot read one.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Packer } from "docx";
import { afterAll, describe, expect, it } from "vitest";
import { renderInPage } from "../../src/render";
import { convertContent } from "../../src/export/word/convertToDocx";
import { wordDocument } from "../../src/export/word/document";
import { fakeDeps } from "./wordXml";

const FORMULAS = [
  "[\\varepsilon_1,\\dots,\\varepsilon_N]^\\top",
  "\\log(e^x+e^y)",
  "[a, b) \\cup (c(d))",
  "f(x)^2 + \\{y\\}",
  "\\left(\\frac{a}{b}\\right) + \\|v\\|",
  "\\lim_{n \\to \\infty} \\left(1 + \\frac{1}{n}\\right)^n + \\log_2 x + \\sin^2 x",
];

const folder = mkdtempSync(join(tmpdir(), "quex-word-lo-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

/** The text of the PDF LibreOffice makes of the .docx bytes. */
function throughLibreOffice(bytes: Buffer): string {
  const docx = join(folder, "formulas.docx");
  writeFileSync(docx, bytes);
  // A profile of its own, so a desktop LibreOffice or another test run does not hold it.
  const profile = `-env:UserInstallation=file://${join(folder, "profile")}`;
  const convert = spawnSync("soffice", [profile, "--headless", "--convert-to", "pdf", "--outdir", folder, docx], {
    encoding: "utf8",
    timeout: 120_000,
  });
  if (convert.error) throw convert.error;
  expect(convert.status, convert.stderr).toBe(0);
  const text = spawnSync("pdftotext", [join(folder, "formulas.pdf"), "-"], { encoding: "utf8" });
  if (text.error) throw text.error;
  return text.stdout;
}

describe("equations in LibreOffice", () => {
  it("shows every formula, inline and displayed, without a '¿'", async () => {
    const markdown = FORMULAS.map((f, i) => `F${i}: $${f}$\n\n$$\n${f}\n$$\n`).join("\n");
    const article = document.createElement("article");
    article.innerHTML = (await renderInPage(markdown)).html;
    const bytes = await Packer.toBuffer(wordDocument(await convertContent(article, fakeDeps())));
    const shown = throughLibreOffice(bytes);
    expect(readFileSync(join(folder, "formulas.pdf")).length).toBeGreaterThan(0);
    expect(shown).not.toContain("¿");
    // Each formula is there, twice (inline and displayed): its letters, not an empty box.
    for (const letter of ["ε", "log", "∪", "v", "lim", "sin"])
      expect(shown.split(letter).length - 1, letter).toBeGreaterThanOrEqual(2);
  }, 150_000);
});

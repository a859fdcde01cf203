// Export from the command line: the real program writes the file without a window, prints the
// written path and exits 0, or prints why not and exits non-zero.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { after, describe, it } from "node:test";

import { QUEX_BINARY, Profile, requireBinary } from "../support/harness.js";
import { writeFeatures } from "../support/pdfDocuments.js";
import { assertInOrder, pdfInfo, pdfStructure, pdfText } from "../support/pdfFacts.js";

function quex(profile, ...args) {
  requireBinary();
  const r = spawnSync(QUEX_BINARY, args, {
    env: { ...process.env, GSETTINGS_BACKEND: "memory", NO_AT_BRIDGE: "1", ...profile.env },
    encoding: "utf8",
    timeout: 180_000,
  });
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

describe("export from the command line", () => {
  const profile = new Profile();
  const doc = writeFeatures(profile.files);
  const out = profile.file("out");
  mkdirSync(out);

  after(() => profile.remove());

  it("writes a complete PDF and prints only its path", () => {
    const target = path.join(out, "features.pdf");
    const r = quex(profile, "--export", "pdf", doc.file, "-o", target);
    assert.equal(r.status, 0, r.stderr);
    assert.equal(r.stdout, `${target}\n`);
    assertInOrder(pdfText(target), doc.expected, "command-line PDF");
    assert.equal(pdfInfo(target).title, "Feature Document Title");
    assert.deepEqual(
      pdfStructure(target).outline.map((o) => o.title),
      doc.headings,
    );
  });

  it("names the file after the document, beside it, when no output is given", () => {
    const r = quex(profile, "--export", "html", doc.file);
    const target = path.join(profile.files, "features.html");
    assert.equal(r.status, 0, r.stderr);
    assert.equal(r.stdout.trim(), target);
    const html = readFileSync(target, "utf8");
    assert.match(html, /<svg[\s\S]*Start node/, "the diagram is drawn");
    assert.match(html, /@font-face[^}]*url\("?data:font\/woff2/, "formula fonts are embedded");
    assert.doesNotMatch(html, /<script/i);
  });

  it("writes a Word file whose formulas are equations", () => {
    const target = path.join(out, "features.docx");
    const r = quex(profile, "--export", "docx", doc.file, "-o", target);
    assert.equal(r.status, 0, r.stderr);
    const xml = spawnSync("unzip", ["-p", target, "word/document.xml"], { encoding: "utf8" }).stdout;
    assert.match(xml, /<m:oMath/);
    assert.match(xml, /Final paragraph of the feature document\./);
  });

  const failures = [
    { what: "a missing input", args: () => ["--export", "pdf", path.join(out, "missing.md")], status: 2, message: /cannot read .*missing\.md/ },
    { what: "a folder as input", args: () => ["--export", "pdf", out], status: 2, message: /not a regular file/ },
    {
      what: "an output in a missing folder",
      args: () => ["--export", "pdf", doc.file, "-o", path.join(out, "nowhere", "x.pdf")],
      status: 2,
      message: /cannot write .*nowhere/,
    },
    { what: "an unknown format", args: () => ["--export", "rtf", doc.file], status: 2, message: /unknown export format rtf/ },
    { what: "two inputs", args: () => ["--export", "pdf", doc.file, doc.file], status: 2, message: /exactly one input/ },
  ];
  for (const f of failures) {
    it(`refuses ${f.what} with a message and writes nothing`, () => {
      const r = quex(profile, ...f.args());
      assert.equal(r.status, f.status);
      assert.match(r.stderr, f.message);
      assert.equal(r.stdout, "");
      assert.equal(existsSync(path.join(out, "nowhere")), false);
    });
  }

  it("answers --help and --version as command-line programs do", () => {
    const help = quex(profile, "--help");
    assert.equal(help.status, 0);
    assert.match(help.stdout, /--export pdf\|html\|docx INPUT\.md \[-o OUTPUT\]/);
    const version = quex(profile, "--version");
    assert.equal(version.status, 0);
    assert.match(version.stdout, /^QUEX \d+\.\d+\.\d+\n$/);
  });
});

// Export from the command line: the real program writes the file without a window, prints the
// written path and exits 0, or prints why not and exits non-zero. It never writes through a link
// or onto the document, and `-o -` puts the file alone on standard output.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, linkSync, lstatSync, mkdirSync, readFileSync, readdirSync, symlinkSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { QUEX_BINARY, Profile, requireBinary } from "../support/harness.js";
import { writeFeatures } from "../support/pdfDocuments.js";
import { assertInOrder, pdfInfo, pdfStructure, pdfText } from "../support/pdfFacts.js";

function run(profile, args, encoding, extraEnv = {}) {
  requireBinary();
  const env = { ...process.env, GSETTINGS_BACKEND: "memory", NO_AT_BRIDGE: "1", ...profile.env, ...extraEnv };
  // `undefined` in extraEnv removes a variable.
  for (const [k, v] of Object.entries(env)) if (v === undefined) delete env[k];
  const r = spawnSync(QUEX_BINARY, args, {
    env,
    encoding,
    timeout: 180_000,
    maxBuffer: 64 * 1024 * 1024,
  });
  return { status: r.status, stdout: r.stdout, stderr: r.stderr.toString() };
}

const quex = (profile, ...args) => run(profile, args, "utf8");
/** The same, with standard output as bytes. */
const quexBytes = (profile, ...args) => run(profile, args, "buffer");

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

  it("pictures every diagram of a Word file drawn, those far below the first screen too", () => {
    // Distinct diagrams: a picture of a diagram still waiting to be drawn would be the same box
    // each time, and the package keeps one copy of identical pictures.
    const count = 8;
    const parts = ["# Diagrams", ""];
    for (let i = 0; i < count; i++) {
      parts.push("```mermaid", `graph TD`, `  A${i}[Step ${i}] --> B${i}[Next ${i}]`, ...Array.from({ length: i }, (_, k) => `  B${i} --> C${i}_${k}[Leaf ${k}]`), "```", "");
      parts.push(...Array.from({ length: 30 }, (_, k) => `Line ${k} between the diagrams.\n`));
    }
    const input = profile.file("diagrams.md");
    writeFileSync(input, parts.join("\n"));
    const target = path.join(out, "diagrams.docx");
    const started = Date.now();
    const r = quex(profile, "--export", "docx", input, "-o", target);
    assert.equal(r.status, 0, r.stderr);
    console.info(`[e2e] ${count} diagrams to Word in ${Date.now() - started} ms`);
    const xml = spawnSync("unzip", ["-p", target, "word/document.xml"], { encoding: "utf8" }).stdout;
    const names = spawnSync("unzip", ["-Z1", target], { encoding: "utf8" }).stdout.split("\n");
    assert.equal((xml.match(/<w:drawing>/g) ?? []).length, count);
    assert.equal(names.filter((n) => n.startsWith("word/media/")).length, count);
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
    { what: "an unknown option in the viewer", args: () => ["--frobnicate", doc.file], status: 2, message: /unknown option --frobnicate\nTry 'quex --help'/ },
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

  describe("never writes where the reader did not point", () => {
    const dir = profile.file("planted");
    const input = path.join(dir, "report.md");
    const victim = profile.file("victim");
    const INPUT_BYTES = "# Report\n\nThe reader's document.\n";
    const VICTIM_BYTES = "bytes nobody asked to change";
    // Each case plants a name beside the document; the export must leave both files alone.
    const cases = [
      { what: "the input itself", format: "html", out: "report.md", refused: true },
      { what: "a hard link of the input", format: "pdf", out: "hard.pdf", plant: (to) => linkSync(input, to), refused: true },
      { what: "a link to the input", format: "docx", out: "soft.docx", plant: (to) => symlinkSync("report.md", to), refused: true },
      { what: "a link to another file, as the default name", format: "pdf", out: null, plant: (to) => symlinkSync("../victim", to) },
      { what: "a link to another file", format: "html", out: "elsewhere.html", plant: (to) => symlinkSync(victim, to) },
      { what: "a hard link of another file", format: "docx", out: "second-name.docx", plant: (to) => linkSync(victim, to) },
      { what: "a dangling link", format: "pdf", out: "dangling.pdf", plant: (to) => symlinkSync(profile.file("made-by-the-link"), to) },
    ];
    for (const c of cases) {
      it(`${c.refused ? "refuses" : "replaces"} ${c.what} (${c.format})`, () => {
        mkdirSync(dir, { recursive: true });
        writeFileSync(input, INPUT_BYTES);
        writeFileSync(victim, VICTIM_BYTES);
        const target = path.join(dir, c.out ?? `report.${c.format}`);
        c.plant?.(target);
        const r = quex(profile, "--export", c.format, input, ...(c.out ? ["-o", target] : []));
        assert.equal(readFileSync(input, "utf8"), INPUT_BYTES, "the document keeps its bytes");
        assert.equal(readFileSync(victim, "utf8"), VICTIM_BYTES, "the other file keeps its bytes");
        assert.equal(existsSync(profile.file("made-by-the-link")), false);
        if (c.refused) {
          assert.equal(r.status, 2);
          assert.match(r.stderr, /it is the input document/);
          assert.equal(r.stdout, "");
        } else {
          assert.equal(r.status, 0, r.stderr);
          assert.equal(r.stdout, `${target}\n`);
          assert.ok(lstatSync(target).isFile(), "the link was replaced by the file");
          const magic = { pdf: "%PDF-", html: "<!doctype", docx: "PK" }[c.format];
          assert.equal(readFileSync(target, "latin1").slice(0, magic.length), magic);
        }
        // No temporary file is left beside the output.
        assert.deepEqual(readdirSync(dir).filter((n) => n.startsWith(".")), []);
      });
    }
  });

  describe("-o - writes the file to standard output and nothing else", () => {
    const dir = profile.file("to-stdout");
    const small = path.join(dir, "small.md");
    before(() => {
      mkdirSync(dir);
      writeFileSync(small, "# Small\n\nA paragraph and $x^2$.\n\n```js\nlet a = 1;\n```\n");
    });
    const facts = {
      // Byte for byte what a file export writes (the document has nothing drawn with random ids).
      html: (b) => {
        const file = profile.file("small-as-a-file.html");
        assert.equal(quex(profile, "--export", "html", small, "-o", file).status, 0);
        assert.equal(b.toString("utf8"), readFileSync(file, "utf8"));
      },
      pdf: (b) => {
        assert.equal(b.subarray(0, 5).toString("latin1"), "%PDF-");
        assert.match(b.subarray(-8).toString("latin1"), /%%EOF\s*$/);
      },
      // The zip's end record closes the bytes.
      docx: (b) => {
        assert.equal(b.subarray(0, 4).toString("latin1"), "PK\u0003\u0004");
        assert.equal(b.readUInt32LE(b.length - 22), 0x06054b50);
      },
    };
    it("-o /dev/stdout is the same, and the link there stays a link", () => {
      const r = quexBytes(profile, "--export", "html", small, "-o", "/dev/stdout");
      assert.equal(r.status, 0, r.stderr);
      facts.html(r.stdout);
      assert.ok(lstatSync("/dev/stdout").isSymbolicLink());
    });
    for (const [format, check] of Object.entries(facts)) {
      it(format, () => {
        const r = quexBytes(profile, "--export", format, small, "-o", "-");
        assert.equal(r.status, 0, r.stderr);
        assert.deepEqual(readdirSync(dir), ["small.md"], "no file is written");
        check(r.stdout);
      });
    }
  });

  it("answers --help and --version as command-line programs do", () => {
    const help = quex(profile, "--help");
    assert.equal(help.status, 0);
    assert.match(help.stdout, /--export pdf\|html\|docx INPUT\.md \[-o OUTPUT\]/);
    assert.match(help.stdout, /'-' writes the file to standard output/);
    assert.match(help.stdout, /\[FILE\.md \| FOLDER\]/);
    const version = quex(profile, "--version");
    assert.equal(version.status, 0);
    const cmake = readFileSync(new URL("../../native/CMakeLists.txt", import.meta.url), "utf8");
    assert.equal(version.stdout, `QUEX ${cmake.match(/project\(quex VERSION (\S+)/)[1]}\n`);
  });

  it("takes the GNU forms of -o and -- before a file name", () => {
    const dir = profile.file("gnu");
    mkdirSync(dir);
    const forms = [
      (t) => ["--export=html", doc.file, `--output=${t}`],
      (t) => ["--export", "html", `-o${t}`, doc.file],
      (t) => ["--export", "html", "-o", t, "--", doc.file],
    ];
    forms.forEach((form, i) => {
      const target = path.join(dir, `form-${i}.html`);
      const r = quex(profile, ...form(target));
      assert.equal(r.status, 0, r.stderr);
      assert.equal(r.stdout, `${target}\n`);
      assert.match(readFileSync(target, "utf8"), /^<!doctype/i);
    });
  });

  describe("without a display", () => {
    const noDisplay = { DISPLAY: undefined, WAYLAND_DISPLAY: undefined };
    it("draws on a private Xvfb of its own and prints only the path", () => {
      const target = path.join(out, "headless.docx");
      const r = run(profile, ["--export", "docx", doc.file, "-o", target], "utf8", noDisplay);
      assert.equal(r.status, 0, r.stderr);
      assert.equal(r.stdout, `${target}\n`);
      assert.equal(readFileSync(target).subarray(0, 2).toString("latin1"), "PK");
    });
    it("says what is missing when there is no Xvfb either", () => {
      const r = run(profile, ["--export", "html", doc.file, "-o", path.join(out, "never.html")], "utf8", {
        ...noDisplay,
        PATH: profile.file("empty-path"),
      });
      assert.equal(r.status, 2);
      assert.match(r.stderr, /Xvfb is not installed \(Debian package xvfb\)/);
      assert.equal(existsSync(path.join(out, "never.html")), false);
    });
  });
});

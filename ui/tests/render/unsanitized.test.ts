// What the viewer's rules alone write goes on screen without the sanitizer: these tests hold
// that shortcut to what the sanitizer would have made of the same HTML, over the conformance
// suites, the benchmark documents and the hostile corpus, and check that a slice holding raw HTML
// the document wrote is always marked for sanitizing.
import { describe, expect, it } from "vitest";
import { parseInSlices, type Slice } from "../../src/render/parser";
import { restoreDiagramSources } from "../../src/render/code";
import { sanitizeHtml } from "../../src/render/sanitize";
import hostile from "../../../testdata/hostile.md?raw";
import { commonMarkExamples, gfmExamples } from "./suites";
import { footnoteDocument, formulaDocument, mixedDocument } from "../../../testdata/generated.mjs";

const slicesOf = (text: string): Slice[] =>
  [...parseInSlices(text, { headings: [], slugCounts: new Map() }, 2048)].filter((s): s is Slice => s !== null);

// The pieces of a slice outside its raw runs: whole top-level blocks the viewer's rules wrote.
function ownPieces({ html, raw }: Slice): string[] {
  const pieces: string[] = [];
  let done = 0;
  for (const [start, end] of raw) {
    pieces.push(html.slice(done, start));
    done = end;
  }
  pieces.push(html.slice(done));
  return pieces.filter((p) => p !== "");
}

// The HTML as the page's parser reads it, written out again: two texts the parser reads alike
// are the same content. The formulas' MathML is left out: the sanitizer unwraps its
// <semantics> and its <annotation> of the TeX source, which are inert (see the test of them).
function asRead(html: string): string {
  const template = document.createElement("template");
  template.innerHTML = html;
  for (const mathml of Array.from(template.content.querySelectorAll(".katex-mathml"))) mathml.replaceChildren();
  return template.innerHTML;
}

// What sanitizing made of a slice before (the diagram sources it strips written back).
const sanitized = (html: string): string => restoreDiagramSources(sanitizeHtml(html));

// Every slice without raw HTML that the sanitizer would change: where the two first differ.
function changedBySanitizer(text: string): string[] {
  const changed: string[] = [];
  for (const piece of slicesOf(text).flatMap(ownPieces)) {
    const [ours, theirs] = [asRead(piece), asRead(sanitized(piece))];
    if (ours === theirs) continue;
    let at = 0;
    while (ours[at] === theirs[at]) at++;
    changed.push(`…${ours.slice(Math.max(0, at - 80), at + 80)} ≠ …${theirs.slice(Math.max(0, at - 80), at + 80)}`);
  }
  return changed;
}

const RAW_TAG = /<\/?[A-Za-z][A-Za-z0-9-]*(?:\s[^>]*)?>|<!--|<\?|<![A-Z]|<!\[CDATA\[/;

describe("HTML written by the viewer's rules alone", () => {
  it.each([
    ["the CommonMark suite", commonMarkExamples()],
    ["the GFM suite", gfmExamples()],
  ])("is what the sanitizer would make of it, in every example of %s", (_name, examples) => {
    const changed = examples.flatMap((e) => changedBySanitizer(e.markdown).map((html) => `#${e.number}: ${html}`));
    expect(changed).toEqual([]);
  });

  it("is what the sanitizer would make of it, in the hostile corpus, case by case", () => {
    const changed = hostile
      .split(/^%%%%\n/m)
      .flatMap((md, i) => changedBySanitizer(md).map((html) => `case ${i + 1}: ${html}`));
    expect(changed).toEqual([]);
  });

  it.each([
    ["mixed", mixedDocument],
    ["formula-heavy", formulaDocument],
    ["footnote-heavy", footnoteDocument],
  ])(
    "is what the sanitizer would make of it, in a %s document",
    (_name, make: (bytes: number) => string) => {
      expect(changedBySanitizer(make(60_000))).toEqual([]);
    },
    60_000,
  );

  it.each([
    ["[a](javascript:alert(1)) [b](JaVaScRiPt&#58;x) [c](\tjavascript:x)", "a", "href"],
    ["[d](data:text/html,<b>x</b>) [e](vbscript:x)", "a", "href"],
    ["![i](javascript:x) ![j](data:image/png;base64,AAAA)", "img", "src"],
  ])("holds addresses to the sanitizer's policy: %s", (md, tag, attr) => {
    const [slice] = slicesOf(md);
    const root = document.createElement("div");
    root.innerHTML = slice?.html ?? "";
    const values = Array.from(root.querySelectorAll(tag), (el) => el.getAttribute(attr));
    const clean = document.createElement("div");
    clean.innerHTML = sanitized(slice?.html ?? "");
    expect(values).toEqual(Array.from(clean.querySelectorAll(tag), (el) => el.getAttribute(attr)));
  });

  it("lets formulas write only inert MathML: MathML elements, presentation attributes, TeX text", () => {
    const root = document.createElement("div");
    root.innerHTML = slicesOf(formulaDocument(60_000) + hostile)
      .flatMap(ownPieces)
      .join("");
    const found = new Set<string>();
    for (const el of Array.from(root.querySelectorAll(".katex-mathml *"))) {
      if (el.namespaceURI !== "http://www.w3.org/1998/Math/MathML") found.add(`${el.namespaceURI} ${el.localName}`);
      for (const attr of Array.from(el.attributes))
        if (!MATHML_ATTRIBUTES.has(attr.name)) found.add(`${el.localName}[${attr.name}]`);
    }
    expect([...found]).toEqual([]);
  });

  it("leaves no slice holding raw HTML unmarked, across the suites and the hostile corpus", () => {
    const texts = [...commonMarkExamples(), ...gfmExamples()].map((e) => e.markdown).concat(hostile.split(/^%%%%\n/m));
    const unmarked = texts.filter((text) =>
      slicesOf(text)
        .flatMap(ownPieces)
        .some((piece) => RAW_TAG.test(piece.replace(/<[^>]*>/g, (tag) => (OWN_TAG.test(tag) ? "" : tag)))),
    );
    expect(unmarked).toEqual([]);
  });
});

// Presentation attributes of the typesetter's MathML: none loads, links or runs anything.
const MATHML_ATTRIBUTES = new Set([
  "xmlns",
  "display",
  "encoding",
  "mathvariant",
  "mathcolor",
  "mathbackground",
  "mathsize",
  "stretchy",
  "fence",
  "separator",
  "lspace",
  "rspace",
  "minsize",
  "maxsize",
  "accent",
  "accentunder",
  "columnalign",
  "rowalign",
  "columnspacing",
  "rowspacing",
  "columnlines",
  "rowlines",
  "width",
  "height",
  "depth",
  "linethickness",
  "scriptlevel",
  "displaystyle",
  "notation",
  "voffset",
  "movablelimits",
  "symmetric",
  "largeop",
  "form",
  "class",
  "style",
  "frame",
  "framespacing",
  "equalrows",
  "equalcolumns",
  "side",
  "minlabelspacing",
  "align",
]);

// The tags the viewer's rules write (with their own attributes); any other tag came from the document.
const OWN_TAG = new RegExp(
  "^</?(?:p|h[1-6]|blockquote|ul|ol|li|pre|code|em|strong|del|a|img|br|hr|table|thead|tbody|tr|th|td|input|section|sup|div|span|button|" +
    "math|semantics|mrow|mi|mo|mn|msup|msub|msubsup|mfrac|msqrt|mroot|mtext|mspace|mstyle|mtable|mtr|mtd|mover|munder|munderover|annotation|mpadded|menclose|mphantom|" +
    "svg|path|line)(?=[\\s/>])[^>]*>$",
);

// What an exported PDF holds, read with poppler's and qpdf's command-line tools: its text, its
// pages, its outline and its links.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";

const run = (cmd, args) => execFileSync(cmd, args, { encoding: "utf8", maxBuffer: 256 * 1024 * 1024 });

/** Text with every run of white space made one space. */
export const squeeze = (text) => text.replace(/\s+/g, " ").trim();

/** The PDF's text (all pages, or page `page` from 1), white space squeezed. */
export function pdfText(file, page = null) {
  const range = page === null ? [] : ["-f", String(page), "-l", String(page)];
  return squeeze(run("pdftotext", [...range, file, "-"]));
}

/** Asserts that every text of `expected` is in `text`, each after the one before it. */
export function assertInOrder(text, expected, what) {
  let at = 0;
  for (const piece of expected) {
    const found = text.indexOf(squeeze(piece), at);
    assert.ok(found >= 0, `${what}: "${piece}" is missing after position ${at} (${text.slice(Math.max(0, at - 80), at + 80)})`);
    at = found + 1;
  }
}

/** pdfinfo's fields: pages, page size line, title, author. */
export function pdfInfo(file) {
  const out = run("pdfinfo", [file]);
  const field = (name) => new RegExp(`^${name}:\\s+(.*)$`, "m").exec(out)?.[1] ?? null;
  return { pages: Number(field("Pages")), size: field("Page size"), title: field("Title"), author: field("Author") };
}

// qpdf writes text strings as "u:…" (Unicode) or "b:…" (bytes, in hex).
function qpdfString(v) {
  if (typeof v !== "string") return v;
  if (v.startsWith("u:")) return v.slice(2);
  if (v.startsWith("b:")) return Buffer.from(v.slice(2), "hex").toString("latin1");
  return v;
}

/**
 * The outline as a flat list in order ({title, depth, page}), and the links of every page
 * ({page, uri} for web links, {page, target} with the target's page for links inside the file).
 */
export function pdfStructure(file) {
  const json = JSON.parse(run("qpdf", ["--json", "--json-key=pages", "--json-key=outlines", "--json-key=qpdf", file]));
  const pageOf = new Map(json.pages.map((p) => [p.object, p.pageposfrom1]));
  const outline = [];
  const walk = (items, depth) => {
    for (const o of items) {
      outline.push({ title: qpdfString(o.title), depth, page: o.destpageposfrom1 });
      walk(o.kids ?? [], depth + 1);
    }
  };
  walk(json.outlines, 0);
  const objects = json.qpdf[1];
  const valueOf = (ref) => objects[`obj:${ref}`]?.value;
  const links = [];
  for (const p of json.pages) {
    const annots = valueOf(p.object)?.["/Annots"] ?? [];
    for (const ref of annots) {
      const a = typeof ref === "string" ? valueOf(ref) : ref;
      if (!a || a["/Subtype"] !== "/Link") continue;
      const action = typeof a["/A"] === "string" ? valueOf(a["/A"]) : a["/A"];
      if (action?.["/URI"]) links.push({ page: p.pageposfrom1, uri: qpdfString(action["/URI"]) });
      else if (Array.isArray(a["/Dest"])) links.push({ page: p.pageposfrom1, target: pageOf.get(a["/Dest"][0]) });
    }
  }
  return { outline, links };
}


/** The names of the PDF's fonts as pdffonts lists them, one per font ("[none]" for an unnamed one). */
export function pdfFontNames(file) {
  return run("pdffonts", [file]).split("\n").slice(2).filter(Boolean).map((line) => line.trim().split(/\s+/)[0]);
}

/** The document catalogue's /Lang, or null. */
export function pdfLang(file) {
  const json = JSON.parse(run("qpdf", ["--json", "--json-key=qpdf", file]));
  const objects = json.qpdf[1];
  const trailer = objects.trailer.value;
  const lang = objects[`obj:${trailer["/Root"]}`].value["/Lang"];
  return lang === undefined ? null : qpdfString(lang);
}

/** The words of page `page` (from 1) with their boxes in points from the top-left: {text, x0, y0, x1, y1}. */
export function pdfWords(file, page) {
  const xml = run("pdftotext", ["-f", String(page), "-l", String(page), "-bbox", file, "-"]);
  return Array.from(xml.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g), (m) => ({
    text: m[5],
    x0: Number(m[1]),
    y0: Number(m[2]),
    x1: Number(m[3]),
    y1: Number(m[4]),
  }));
}

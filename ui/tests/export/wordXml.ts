// Converts HTML through the Word export and reads the packed document back as XML facts.
import { Packer } from "docx";
import type { ElementImage } from "../../src/export/word/capture";
import { type WordConversionDeps } from "../../src/export/word/convert";
import { wordDocument } from "../../src/export/word/document";
import { convertContent } from "../../src/export/word/convertToDocx";
import { loadPicture } from "../../src/export/word/picture";
import { readZip } from "./zip";

/** A 1 × 1 PNG. */
export const TINY_PNG =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=";

/** Conversion services that picture every capture at `size` (or fail) and load images for real. */
export function fakeDeps(options: { capture?: ElementImage | "fail"; captured?: Element[] } = {}): WordConversionDeps {
  return {
    capture: async (el) => {
      options.captured?.push(el);
      const c = options.capture ?? "fail";
      if (c === "fail") throw new Error("blank capture");
      return c;
    },
    loadPicture,
  };
}

/** The packed file's parts. */
export interface WordParts {
  entries: Map<string, Buffer>;
  document: Document;
  styles: Document;
  /** The body's paragraphs and tables, in order (the section properties left out). */
  body: Element[];
}

const parser = () => new DOMParser();

/** Packs blocks the way the export does and parses document.xml and styles.xml. */
export async function packAndRead(blocks: Awaited<ReturnType<typeof convertContent>>): Promise<WordParts> {
  const buffer = await Packer.toBuffer(wordDocument(blocks));
  const entries = readZip(new Uint8Array(buffer));
  const xml = (name: string) => {
    const entry = entries.get(name);
    if (!entry) throw new Error(`${name} is missing`);
    return parser().parseFromString(entry.toString("utf8"), "application/xml");
  };
  const document = xml("word/document.xml");
  const body = Array.from(document.getElementsByTagName("w:body")[0].children).filter((e) => e.tagName !== "w:sectPr");
  return { entries, document, styles: xml("word/styles.xml"), body };
}

/** Converts an HTML fragment as the content element's children. */
export async function convertHtml(html: string, deps: WordConversionDeps = fakeDeps()): Promise<WordParts> {
  const content = document.createElement("article");
  content.innerHTML = html;
  return packAndRead(await convertContent(content, deps));
}

/** The first descendant named `name` (for example "w:spacing"), or null. */
export function first(el: Element, name: string): Element | null {
  return el.getElementsByTagName(name)[0] ?? null;
}

/** Every descendant named `name`. */
export function all(el: Element, name: string): Element[] {
  return Array.from(el.getElementsByTagName(name));
}

/** An attribute of the first descendant `name`, or null. */
export function attr(el: Element, name: string, attribute: string): string | null {
  return first(el, name)?.getAttribute(attribute) ?? null;
}

/** The text of a paragraph or table: its w:t contents joined. */
export function text(el: Element): string {
  return all(el, "w:t")
    .map((t) => t.textContent ?? "")
    .join("");
}

/** The paragraph's runs as [text, properties present] pairs. */
export function runs(p: Element): { text: string; props: Element | null }[] {
  return all(p, "w:r").map((r) => ({ text: text(r), props: first(r, "w:rPr") }));
}

/** A short description of a body block, for readable failures: "p:Heading1:Title" or "tbl:…". */
export function describeBlock(el: Element): string {
  if (el.tagName === "w:tbl") return `tbl:${text(el)}`;
  const style = attr(el, "w:pStyle", "w:val");
  const drawing = first(el, "w:drawing") ? "[picture]" : "";
  return `p:${style ?? ""}:${text(el)}${drawing}`;
}

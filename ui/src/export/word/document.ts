// The Word document around the converted blocks: fonts, line spacing, margins, its properties, and packing.
import { Document, LineRuleType, Packer } from "docx";
import type { WordBlock } from "./blocks";
import { xmlText } from "./xmlText";

/** What the file says about the document: its title, author and language tag ("" when unknown). */
export interface WordInfo {
  title: string;
  author: string;
  lang: string;
}

const NO_INFO: WordInfo = { title: "", author: "", lang: "" };

function xmlEscape(text: string): string {
  return xmlText(text).replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");
}

/**
 * The core properties part: title, author and language as Word's File > Info and LibreOffice's
 * properties show them (the library writes no language, and a made-up author when none is given).
 */
export function coreProperties(info: WordInfo, now: Date = new Date()): string {
  const element = (name: string, value: string) => (value ? `<${name}>${xmlEscape(value)}</${name}>` : "");
  const stamp = now.toISOString().replace(/\.\d{3}Z$/, "Z");
  return (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>' +
    '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" ' +
    'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" ' +
    'xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">' +
    element("dc:title", info.title) +
    element("dc:creator", info.author) +
    element("cp:lastModifiedBy", info.author) +
    element("dc:language", info.lang) +
    "<cp:revision>1</cp:revision>" +
    `<dcterms:created xsi:type="dcterms:W3CDTF">${stamp}</dcterms:created>` +
    `<dcterms:modified xsi:type="dcterms:W3CDTF">${stamp}</dcterms:modified>` +
    "</cp:coreProperties>"
  );
}

/** A4 width and the side margins, in twips, and the text width between them. */
export const PAGE_WIDTH = 11906;
export const SIDE_MARGIN = 1247;
export const TEXT_WIDTH = PAGE_WIDTH - 2 * SIDE_MARGIN;

// The library's heading looks, given again with the outline level Word's navigation pane and
// table of contents read from the style (the library's own heading styles carry none).
const HEADING_RUNS = [
  { color: "2E74B5", size: 32 },
  { color: "2E74B5", size: 26 },
  { color: "1F4D78", size: 24 },
  { color: "2E74B5", italics: true },
  { color: "2E74B5" },
  { color: "1F4D78" },
];
const headingStyles = () =>
  Object.fromEntries(HEADING_RUNS.map((run, i) => [`heading${i + 1}`, { run, paragraph: { outlineLevel: i } }]));

/**
 * One A4 section holding `blocks`, Calibri / Microsoft YaHei 11 pt, 1.25 lines, 20 × 22 mm
 * margins, its text in the document's language (for spelling and hyphenation).
 */
export function wordDocument(blocks: WordBlock[], info: WordInfo = NO_INFO): Document {
  return new Document({
    title: info.title,
    creator: info.author,
    styles: {
      default: {
        document: {
          run: {
            font: { ascii: "Calibri", hAnsi: "Calibri", eastAsia: "Microsoft YaHei" },
            size: 22,
            ...(info.lang ? { language: runLanguage(info.lang) } : {}),
          },
          // "auto" spelled out: Word assumes it, LibreOffice otherwise clips pictures to one line.
          paragraph: { spacing: { line: 300, lineRule: LineRuleType.AUTO } },
        },
        ...headingStyles(),
      },
    },
    sections: [
      {
        properties: { page: { margin: { top: 1134, bottom: 1134, left: SIDE_MARGIN, right: SIDE_MARGIN } } },
        children: blocks,
      },
    ],
  });
}

// Word reads a run's language by the kind of script: the document's goes where its letters are.
function runLanguage(lang: string) {
  const base = lang.toLowerCase().split("-")[0];
  if (["zh", "ja", "ko"].includes(base)) return { value: "en-US", eastAsia: lang };
  if (["ar", "he", "fa", "ur", "yi"].includes(base)) return { value: "en-US", bidirectional: lang };
  return { value: lang };
}

/** The parts written in place of the library's own: the core properties. */
export function propertyParts(info: WordInfo): { path: string; data: string }[] {
  return [{ path: "docProps/core.xml", data: coreProperties(info) }];
}

/** The packed .docx file's bytes (DEFLATE-compressed), with the document's properties. */
export async function packWordDocument(doc: Document, info: WordInfo = NO_INFO): Promise<Uint8Array> {
  const blob = await Packer.toBlob(doc, false, propertyParts(info));
  return new Uint8Array(await blob.arrayBuffer());
}

// The Word document around the converted blocks: fonts, line spacing, margins, and packing.
import { Document, LineRuleType, Packer } from "docx";
import type { WordBlock } from "./blocks";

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

/** MIME type of the packed file. */
export const DOCX_MIME = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

/** One A4 section holding `blocks`, Calibri / Microsoft YaHei 11 pt, 1.25 lines, 20 × 22 mm margins. */
export function wordDocument(blocks: WordBlock[]): Document {
  return new Document({
    styles: {
      default: {
        document: {
          run: { font: { ascii: "Calibri", hAnsi: "Calibri", eastAsia: "Microsoft YaHei" }, size: 22 },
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

/** The packed .docx file's bytes (DEFLATE-compressed). */
export async function packWordDocument(doc: Document): Promise<Uint8Array> {
  const blob = await Packer.toBlob(doc);
  return new Uint8Array(await blob.arrayBuffer());
}

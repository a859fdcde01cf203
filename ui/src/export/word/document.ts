// The Word document around the converted blocks: fonts, line spacing, margins, and packing.
import { Document, LineRuleType, Packer } from "docx";
import type { WordBlock } from "./blocks";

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
      },
    },
    sections: [
      {
        properties: { page: { margin: { top: 1134, bottom: 1134, left: 1247, right: 1247 } } },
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

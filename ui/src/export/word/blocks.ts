// The Word blocks shared by several rules: styled paragraphs, the code box and the data table.
import {
  BorderStyle,
  Paragraph,
  ShadingType,
  Table,
  TableCell,
  TableRow,
  TextRun,
  WidthType,
  type IBorderOptions,
} from "docx";
import { CODE_FONT, inlineRuns } from "./inline";

/** One block of the Word body. */
export type WordBlock = Paragraph | Table;

/** The empty paragraph that follows code boxes and tables. */
export function spacerParagraph(): Paragraph {
  return new Paragraph({ spacing: { after: 120 } });
}

const NO_BORDER: IBorderOptions = { style: BorderStyle.NONE, size: 0, color: "FFFFFF" };
const TABLE_BORDER: IBorderOptions = { style: BorderStyle.SINGLE, size: 4, color: "C8CED6" };

function allSix(border: IBorderOptions) {
  return {
    top: border,
    bottom: border,
    left: border,
    right: border,
    insideHorizontal: border,
    insideVertical: border,
  };
}

/** The lines of a code block: one trailing line break removed, an empty line kept as one space. */
export function codeLines(text: string): string[] {
  return text.replace(/\r?\n$/, "").split(/\r?\n/).map((line) => (line === "" ? " " : line));
}

/** A one-cell, borderless, lightly filled table holding the code lines in Consolas 9.5 pt. */
export function codeBox(text: string): Table {
  const lines = codeLines(text).map(
    (line) =>
      new Paragraph({
        children: [new TextRun({ text: line, font: CODE_FONT, size: 19, color: "24292F" })],
        spacing: { after: 0, line: 264 },
      }),
  );
  const cell = new TableCell({
    children: lines,
    shading: { type: ShadingType.CLEAR, fill: "F6F8FA" },
    margins: { top: 140, bottom: 140, left: 180, right: 180 },
  });
  return new Table({
    rows: [new TableRow({ children: [cell] })],
    width: { size: 100, type: WidthType.PERCENTAGE },
    borders: allSix(NO_BORDER),
  });
}

/**
 * The table's rows: every `tr` inside it, each with every `th`/`td` inside that row (so a nested
 * table's rows and cells are listed too). Header cells are bold on a grey fill. None without rows.
 */
export function dataTable(table: Element): Table | null {
  const rows: TableRow[] = [];
  for (const tr of Array.from(table.querySelectorAll("tr"))) {
    const cells = Array.from(tr.querySelectorAll("th, td")).map((cell) => {
      const header = cell.tagName === "TH";
      return new TableCell({
        children: [new Paragraph({ children: inlineRuns(cell, header ? { bold: true } : {}) })],
        shading: header ? { type: ShadingType.CLEAR, fill: "EFF2F5" } : undefined,
        margins: { top: 80, bottom: 80, left: 120, right: 120 },
      });
    });
    // Word refuses a row without cells; such a row has nothing to show anyway.
    if (cells.length > 0) rows.push(new TableRow({ children: cells }));
  }
  if (rows.length === 0) return null;
  return new Table({
    rows,
    width: { size: 100, type: WidthType.PERCENTAGE },
    borders: allSix(TABLE_BORDER),
  });
}

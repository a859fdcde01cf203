// The Word blocks shared by several rules: styled paragraphs, the code box and the data table.
import {
  AlignmentType,
  BorderStyle,
  Paragraph,
  ShadingType,
  Table,
  TableCell,
  TableLayoutType,
  TableRow,
  TextRun,
  WidthType,
  type IBorderOptions,
  type ParagraphChild,
} from "docx";
import { columnWidths } from "./columns";
import { TEXT_WIDTH } from "./document";
import { LEFT_RULE, PAGE_FRAME, framed, type BlockFrame } from "./frame";
import { isRightToLeft } from "./direction";
import { CODE_FONT, inlineRuns, type RunFormat } from "./inline";
import { xmlText } from "./xmlText";

/** One block of the Word body. */
export type WordBlock = Paragraph | Table;

/** The empty paragraph that follows code boxes and tables (in a quote it carries the quote's rule). */
export function spacerParagraph(frame: BlockFrame = PAGE_FRAME): Paragraph {
  return new Paragraph(framed(frame, { spacing: { after: 120 } }));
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
  return text
    .replace(/\r?\n$/, "")
    .split(/\r?\n/)
    .map((line) => (line === "" ? " " : line));
}

/** Where a table goes in the frame: 100% wide on the page, else indented and as wide as the room left. */
function tablePlace(frame: BlockFrame) {
  if (frame.indent === 0) return { width: { size: 100, type: WidthType.PERCENTAGE } };
  return {
    width: { size: TEXT_WIDTH - frame.indent, type: WidthType.DXA },
    indent: { size: frame.indent, type: WidthType.DXA },
  };
}

// A table in a quote shows the quote's rule on its left edge, where the quote's paragraphs have it.
function tableBorders(border: IBorderOptions, frame: BlockFrame) {
  return frame.rule ? { ...allSix(border), left: LEFT_RULE.left } : allSix(border);
}

/** A one-cell, borderless, lightly filled table holding the code lines in Consolas 9.5 pt. */
export function codeBox(text: string, frame: BlockFrame = PAGE_FRAME): Table {
  const lines = codeLines(text).map(
    (line) =>
      new Paragraph({
        children: [new TextRun({ text: xmlText(line), font: CODE_FONT, size: 19, color: "24292F" })],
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
    ...tablePlace(frame),
    borders: tableBorders(NO_BORDER, frame),
  });
}

const CELL_ALIGN = new Map([
  ["left", AlignmentType.LEFT],
  ["center", AlignmentType.CENTER],
  ["right", AlignmentType.RIGHT],
]);

/** The alignment a cell's column was given (its `align`, or a text-align style), or undefined. */
export function cellAlignment(cell: Element) {
  const written = cell.getAttribute("align") ?? /text-align:\s*(\w+)/.exec(cell.getAttribute("style") ?? "")?.[1] ?? "";
  return CELL_ALIGN.get(written.toLowerCase());
}

/** The runs of a cell's content in a format. */
export type CellRuns = (cell: Element, format: RunFormat) => ParagraphChild[];

// One cell: its runs, aligned as its column, right to left when its text reads so.
function cellParagraph(cell: Element, format: RunFormat, runs: CellRuns): Paragraph {
  const rtl = isRightToLeft(cell) || undefined;
  return new Paragraph({
    children: runs(cell, { ...format, rtl }),
    alignment: cellAlignment(cell),
    bidirectional: rtl,
  });
}

/**
 * The table's rows: every `tr` inside it, each with every `th`/`td` inside that row (so a nested
 * table's rows and cells are listed too). Header cells are bold on a grey fill; the head's rows
 * repeat at the top of each page, and no row is split across pages. Cells keep their column's
 * alignment; a right-to-left table runs from the right. Fixed column widths from the cells'
 * text, filling the room in the frame, text wrapping in its cell. None without rows.
 */
export function dataTable(table: Element, frame: BlockFrame = PAGE_FRAME, runs: CellRuns = inlineRuns): Table | null {
  const rowsOf = Array.from(table.querySelectorAll("tr"));
  const cellRows = rowsOf
    .map((tr) => ({ head: tr.parentElement?.tagName === "THEAD", cells: Array.from(tr.querySelectorAll("th, td")) }))
    // Word refuses a row without cells; such a row has nothing to show anyway.
    .filter((row) => row.cells.length > 0);
  if (cellRows.length === 0) return null;
  const room = TEXT_WIDTH - frame.indent;
  const texts = cellRows.map(({ cells }) =>
    cells.map((c) => ({ text: c.textContent ?? "", bold: c.tagName === "TH" })),
  );
  const widths = columnWidths(texts, room);
  // Only a head at the table's top repeats: Word repeats the leading rows marked so.
  const leadingHead = cellRows.findIndex((row) => !row.head);
  const rows = cellRows.map(
    ({ cells }, r) =>
      new TableRow({
        tableHeader: leadingHead < 0 || r < leadingHead ? true : undefined,
        cantSplit: true,
        children: cells.map((cell, i) => {
          const header = cell.tagName === "TH";
          return new TableCell({
            children: [cellParagraph(cell, header ? { ...frame.text, bold: true } : frame.text, runs)],
            shading: header ? { type: ShadingType.CLEAR, fill: "EFF2F5" } : undefined,
            margins: { top: 80, bottom: 80, left: 120, right: 120 },
            width: { size: widths[i], type: WidthType.DXA },
          });
        }),
      }),
  );
  return new Table({
    rows,
    width: { size: room, type: WidthType.DXA },
    ...(frame.indent > 0 ? { indent: { size: frame.indent, type: WidthType.DXA } } : {}),
    columnWidths: widths,
    layout: TableLayoutType.FIXED,
    // A right-to-left table's first column is on the right, as on screen.
    visuallyRightToLeft: isRightToLeft(table) || undefined,
    borders: tableBorders(TABLE_BORDER, frame),
  });
}

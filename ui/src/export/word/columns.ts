// Table column widths from the cells' text, so a wide table fills the text width without crushing a column.

/**
 * Width allowed for one character of 11 pt text, in twips (a wide East Asian character counts
 * twice): a little over Calibri's average, so a word fits where Word substitutes a wider font.
 */
export const CHAR_WIDTH = 120;
/** A cell's left and right margins together, in twips. */
export const CELL_PADDING = 240;
/** Bold text (header cells) is this much wider. */
export const BOLD_FACTOR = 1.1;
/** A cell's text, and whether it is bold. */
export type CellText = string | { text: string; bold: boolean };

/** The narrowest column, in twips (about four characters), unless the table has no room for it. */
export const MIN_COLUMN = 600;

const WIDE = /[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6]/;
// A word, or one wide character: lines break between wide characters as between words.
const PIECES =
  /[\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6]|[^\s\u1100-\u115f\u2e80-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6]+/g;

/** Width of `text` in characters, wide ones counting two. */
export function textUnits(text: string): number {
  let units = 0;
  for (const ch of text) units += WIDE.test(ch) ? 2 : 1;
  return units;
}

/** A cell's text measured: its longest unbreakable piece and its whole length, in characters. */
export function measureCell(text: string): { word: number; all: number } {
  const clean = text.replace(/\s+/g, " ").trim();
  const word = Math.max(0, ...(clean.match(PIECES) ?? []).map(textUnits));
  return { word, all: textUnits(clean) };
}

function spread(base: number[], target: number[], width: number): number[] {
  const baseSum = base.reduce((s, w) => s + w, 0);
  const growth = target.reduce((s, t, i) => s + (t - base[i]), 0);
  if (growth <= 0) return base.map((b) => b + (width - baseSum) / base.length);
  return base.map((b, i) => b + ((target[i] - base[i]) * (width - baseSum)) / growth);
}

/**
 * Column widths in twips summing to `width`, for a table whose rows hold these cell texts. As a
 * browser lays out an automatic table: each column gets at least its longest word (and at least
 * MIN_COLUMN), then the room left goes to the columns with longer text, in proportion.
 */
export function columnWidths(rows: readonly (readonly CellText[])[], width: number): number[] {
  const count = Math.max(0, ...rows.map((r) => r.length));
  if (count === 0) return [];
  const floor = Math.min(MIN_COLUMN, Math.floor(width / count));
  const least = Array<number>(count).fill(floor);
  const most = Array<number>(count).fill(floor);
  for (const cells of rows) {
    cells.forEach((cell, i) => {
      const { text, bold } = typeof cell === "string" ? { text: cell, bold: false } : cell;
      const { word, all } = measureCell(text);
      const char = bold ? CHAR_WIDTH * BOLD_FACTOR : CHAR_WIDTH;
      least[i] = Math.max(least[i], Math.min(width, Math.ceil(word * char) + CELL_PADDING));
      most[i] = Math.max(most[i], Math.ceil(all * char) + CELL_PADDING);
    });
  }
  for (let i = 0; i < count; i++) most[i] = Math.max(most[i], least[i]);
  const sum = (ws: number[]) => ws.reduce((s, w) => s + w, 0);
  let widths: number[];
  if (sum(most) <= width) widths = most.map((w) => (w * width) / sum(most));
  else if (sum(least) <= width) widths = spread(least, most, width);
  else widths = spread(Array<number>(count).fill(floor), least, width);
  const whole = widths.map(Math.floor);
  // What rounding left over goes to the widest column, so the sum is exact.
  const widest = whole.indexOf(Math.max(...whole));
  whole[widest] += width - sum(whole);
  return whole;
}

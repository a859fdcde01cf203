// Long tables in parts: the parser writes a table of many rows as consecutive tables (the rule
// in rules/tableParts.ts); the page puts them together again (enhance/tableParts.ts).

/** The class of a table that goes on with the rows of the table before it. */
export const TABLE_PART_CLASS = "table-part";

// About this many body cells go into one part: few enough to sanitize, insert and lay out
// within a frame, many enough that a long table has a few hundred parts at most.
const PART_CELLS = 2000;

/**
 * Body rows per part for a table of `columns` columns: about PART_CELLS cells, and always an even
 * number, so the rows' striping goes on across parts.
 */
export function partRows(columns: number): number {
  return Math.max(2, 2 * Math.round(PART_CELLS / Math.max(1, columns) / 2));
}

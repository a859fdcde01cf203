// A long table under a heading, for the tests of a table shown in parts. Its third column is
// wider in some runs of rows than in the first: laid out on its own, a later part would size its
// columns differently from the first.

/**
 * The cells of body row `row` (from 0): "r{row}c{column}", the third a run of "w"s whose length
 * changes every `widerEvery` rows.
 * @param {number} row
 * @param {{ columns: number, widerEvery: number }} shape
 * @returns {string[]}
 */
export function longTableCells(row, { columns, widerEvery }) {
  return Array.from({ length: columns }, (_, c) => (c === 2 ? "w".repeat(1 + (Math.floor(row / widerEvery) % 5) * 6) : `r${row}c${c}`));
}

/**
 * The header row's cells: "head 0", "head 1", …
 * @param {number} columns
 * @returns {string[]}
 */
export function longTableHeads(columns) {
  return Array.from({ length: columns }, (_, c) => `head ${c}`);
}

/**
 * The document: "# Long table", the table of `rows` body rows, then "After the table.".
 * @param {{ rows: number, columns: number, widerEvery: number }} shape
 * @returns {string}
 */
export function longTableText({ rows, ...shape }) {
  return [
    "# Long table",
    "",
    `| ${longTableHeads(shape.columns).join(" | ")} |`,
    `|${"---|".repeat(shape.columns)}`,
    ...Array.from({ length: rows }, (_, r) => `| ${longTableCells(r, shape).join(" | ")} |`),
    "",
    "After the table.",
    "",
  ].join("\n");
}

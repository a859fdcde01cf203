// The front matter as GitHub shows it above a document: a table of its keys and values.

/** One shown value: a text, or a nested table (a mapping with its keys, a list without). */
export type FrontMatterCell = { kind: "text"; text: string } | FrontMatterTable;

/** A table of one row: the keys as its head (none for a list) and a cell per value. */
export interface FrontMatterTable {
  kind: "table";
  keys: string[] | null;
  cells: FrontMatterCell[];
}

/** Values a table shows at most, and its deepest nesting; past either it shows "…". */
export interface FrontMatterLimits {
  values: number;
  depth: number;
}

export const FRONT_MATTER_LIMITS: FrontMatterLimits = { values: 500, depth: 6 };

/** Marks what the table leaves out: past its limits, or a value that holds itself. */
export const CUT_MARK = "…";

const cut = (): FrontMatterCell => ({ kind: "text", text: CUT_MARK });

// YAML dates load as dates; a plain day is written back as the day.
function scalarText(value: unknown): string {
  if (value instanceof Date)
    return Number.isNaN(value.getTime()) ? "" : value.toISOString().replace("T00:00:00.000Z", "");
  if (value === null || value === undefined) return "";
  return String(value);
}

/**
 * The table of a loaded mapping, or null for anything else (a list, a text), which is shown as
 * the YAML written. YAML aliases share one object, so a short block can stand for billions of
 * values: the walk stops after a fixed number of them.
 */
export function frontMatterTable(
  data: unknown,
  limits: FrontMatterLimits = FRONT_MATTER_LIMITS,
): FrontMatterTable | null {
  if (!isMapping(data)) return null;
  let left = limits.values;
  const ancestors = new Set<object>();
  const cellOf = (value: unknown, depth: number): FrontMatterCell => {
    if (left <= 0) return cut();
    left--;
    if (typeof value !== "object" || value === null || value instanceof Date)
      return { kind: "text", text: scalarText(value) };
    if (ancestors.has(value) || depth >= limits.depth) return cut();
    ancestors.add(value);
    const table = tableOf(value, depth);
    ancestors.delete(value);
    return table;
  };
  const tableOf = (value: object, depth: number): FrontMatterTable => {
    const entries: [string | null, unknown][] = Array.isArray(value)
      ? value.map((item): [null, unknown] => [null, item])
      : Object.entries(value);
    const keys: string[] = [];
    const cells: FrontMatterCell[] = [];
    for (const [key, item] of entries) {
      if (left <= 0) {
        if (key !== null) keys.push(CUT_MARK);
        cells.push(cut());
        break;
      }
      if (key !== null) keys.push(key);
      cells.push(cellOf(item, depth + 1));
    }
    return { kind: "table", keys: Array.isArray(value) ? null : keys, cells };
  };
  ancestors.add(data);
  return tableOf(data, 0);
}

function isMapping(data: unknown): data is Record<string, unknown> {
  return typeof data === "object" && data !== null && !Array.isArray(data) && !(data instanceof Date);
}

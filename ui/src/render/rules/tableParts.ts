// Long tables: a table of many rows is written as consecutive tables, the head in the first and
// the rows after it in parts, so it goes into the page a part at a time and parts away from the
// screen skip layout; the enhancement shows them as one table again.
import type { MarkdownIt, StateCore, Token } from "markdown-it";
import { TABLE_PART_CLASS, partRows } from "../tableParts";

// The body rows of the table opened at `open`: the index of each row's `tr_open`, the index of the
// body's own opening and closing tokens, and the table's column count. Null without a body.
interface TableBody {
  bodyOpen: number;
  bodyClose: number;
  rows: number[];
  columns: number;
}

function tableBody(tokens: Token[], open: number): TableBody | null {
  const level = tokens[open]!.level;
  let columns = 0;
  let bodyOpen = -1;
  const rows: number[] = [];
  for (let i = open + 1; i < tokens.length; i++) {
    const token = tokens[i]!;
    if (token.type === "table_close" && token.level === level) {
      return bodyOpen < 0 ? null : { bodyOpen, bodyClose: i - 1, rows, columns };
    }
    if (token.type === "th_open" && token.level === level + 3 && bodyOpen < 0) columns++;
    else if (token.type === "tbody_open" && token.level === level + 1) bodyOpen = i;
    else if (token.type === "tr_open" && token.level === level + 2 && bodyOpen >= 0) rows.push(i);
  }
  return null;
}

// A structural token like `like`, at its level, covering `map`.
function structural(state: StateCore, like: Token, map: [number, number] | null): Token {
  const token = new state.Token(like.type, like.tag, like.nesting);
  token.level = like.level;
  token.block = true;
  token.map = map;
  return token;
}

// The lines rows [from, to) of the body cover, when the parser noted them.
function rowLines(tokens: Token[], rows: number[], from: number, to: number): [number, number] | null {
  const first = tokens[rows[from]!]!.map;
  const last = tokens[rows[to - 1]!]!.map;
  return first && last ? [first[0], last[1]] : null;
}

// The tokens of the table opened at `open`, in parts of `perPart` body rows: the first part keeps
// the head and the table's own tokens, each later one is a table of class TABLE_PART_CLASS.
function splitTable(state: StateCore, open: number, body: TableBody, perPart: number): Token[] {
  const { tokens } = state;
  const { rows, bodyOpen, bodyClose } = body;
  const tableClose = bodyClose + 1;
  const out = tokens.slice(open, rows[perPart]);
  for (let from = perPart; from < rows.length; from += perPart) {
    const to = Math.min(from + perPart, rows.length);
    const lines = rowLines(tokens, rows, from, to);
    out.push(structural(state, tokens[bodyClose]!, null), structural(state, tokens[tableClose]!, null));
    const part = structural(state, tokens[open]!, lines);
    part.attrSet("class", TABLE_PART_CLASS);
    out.push(part, structural(state, tokens[bodyOpen]!, lines));
    out.push(...tokens.slice(rows[from], to < rows.length ? rows[to] : bodyClose));
  }
  out.push(tokens[bodyClose]!, tokens[tableClose]!);
  return out;
}

// Row and cell tags written without a line break after them: between cells each break would be
// a text node of its own, a third of all the nodes of a long table.
const UNBROKEN = new Set(["tr_open", "tr_close", "th_open", "th_close", "td_open", "td_close"]);

function unbreakRows(tokens: Token[], from: number, to: number): void {
  for (let i = from; i < to; i++) if (UNBROKEN.has(tokens[i]!.type)) tokens[i]!.block = false;
}

function splitLongTables(state: StateCore): void {
  const { tokens } = state;
  let out: Token[] | null = null;
  let copied = 0;
  for (let i = 0; i < tokens.length; i++) {
    if (tokens[i]!.type !== "table_open") continue;
    const body = tableBody(tokens, i);
    if (body === null) continue;
    const perPart = partRows(body.columns);
    if (body.rows.length <= perPart) continue;
    unbreakRows(tokens, i, body.bodyClose);
    out ??= [];
    for (let k = copied; k < i; k++) out.push(tokens[k]!);
    const parts = splitTable(state, i, body, perPart);
    for (const token of parts) out.push(token);
    i = body.bodyClose + 1;
    copied = i + 1;
  }
  if (out === null) return;
  for (let k = copied; k < tokens.length; k++) out.push(tokens[k]!);
  state.tokens = out;
}

export function tablePartRules(md: MarkdownIt): void {
  md.core.ruler.after("block", "table_parts", splitLongTables);
}

// Strike-through as GitHub reads it: text between runs of one or two tildes of the same length
// ("~~a~~", "~a~"); a run of three or more is text.
import type { Delimiter, MarkdownIt, StateInline } from "markdown-it";

const TILDE = 0x7e;
// Runs of one tilde pair only with runs of one: a marker of their own keeps them apart.
const SINGLE_TILDE = -TILDE;

function tokenize(state: StateInline, silent: boolean): boolean {
  if (silent || state.src.charCodeAt(state.pos) !== TILDE) return false;
  const scanned = state.scanDelims(state.pos, true);
  const run = "~".repeat(scanned.length);
  const token = state.push("text", "", 0);
  token.content = run;
  if (scanned.length <= 2) {
    state.delimiters.push({
      marker: scanned.length === 2 ? TILDE : SINGLE_TILDE,
      length: 0,
      token: state.tokens.length - 1,
      end: -1,
      open: scanned.can_open,
      close: scanned.can_close,
    });
  }
  state.pos += scanned.length;
  return true;
}

function pairUp(state: StateInline, delimiters: Delimiter[]): void {
  for (const start of delimiters) {
    if ((start.marker !== TILDE && start.marker !== SINGLE_TILDE) || start.end === -1) continue;
    const end = delimiters[start.end];
    for (const [token, nesting, type] of [
      [state.tokens[start.token], 1, "del_open"],
      [state.tokens[end.token], -1, "del_close"],
    ] as const) {
      token.type = type;
      token.tag = "del";
      token.nesting = nesting;
      token.markup = token.content;
      token.content = "";
    }
  }
}

function postProcess(state: StateInline): boolean {
  pairUp(state, state.delimiters);
  for (const meta of state.tokens_meta) if (meta?.delimiters) pairUp(state, meta.delimiters);
  return false;
}

export function strikethroughRules(md: MarkdownIt): void {
  md.inline.ruler.at("strikethrough", tokenize);
  md.inline.ruler2.at("strikethrough", postProcess);
}

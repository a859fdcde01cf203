// Setext headings: a cheap look for an underline before the parser's own heading rule runs.
import type { TokenizerObject } from "marked";

// The parser's setext rule reads a paragraph up to an "===" or "---" line. Its pattern runs at
// every block in WebKit's slow regular-expression path: about ten microseconds a character, so one
// 100 KB paragraph costs seconds. The rule's text cannot cross a blank line, so an underline must
// stand before the first one; where none does, the rule cannot match and is skipped.
const BLANK_LINE = /\n[ \t]*\n/;
const UNDERLINE = /\n {0,3}(?:=+|-+)[ \t]*(?:\n|$)/;

/** Whether `src` has an underline line before its first blank line. */
export function mayBeSetextHeading(src: string): boolean {
  const blank = BLANK_LINE.exec(src);
  return UNDERLINE.test(blank ? src.slice(0, blank.index) : src);
}

/** The tokenizer override: `false` hands over to the parser's rule, `undefined` is "no heading". */
export const setextTokenizer: TokenizerObject = {
  lheading(src: string) {
    return mayBeSetextHeading(src) ? false : undefined;
  },
};

// Makes the parser's start-anchored rules sticky, so that a failed match costs one position.
import { Lexer } from "marked";

/**
 * WebKit's regular-expression engine (as shipped here) tries a "^"-anchored pattern at every
 * position of the subject before giving up. The parser runs its rules on the whole rest of the
 * document at every block, so each failed rule costs the length of the document and parsing
 * turns quadratic (100 KB of plain paragraphs took seconds). A sticky copy that always starts
 * at 0 matches exactly the same texts and fails at once.
 */
class AnchoredRule extends RegExp {
  override exec(text: string): RegExpExecArray | null {
    this.lastIndex = 0;
    return super.exec(text);
  }
}

/** Whether "^" at the start of `source` anchors the whole pattern (no top-level alternative). */
export function anchorsWholePattern(source: string): boolean {
  if (!source.startsWith("^")) return false;
  let depth = 0;
  let inClass = false;
  for (let i = 1; i < source.length; i++) {
    const c = source[i];
    if (c === "\\") {
      i++;
    } else if (inClass) {
      if (c === "]") inClass = false;
    } else if (c === "[") {
      inClass = true;
    } else if (c === "(") {
      depth++;
    } else if (c === ")") {
      depth--;
    } else if (c === "|" && depth === 0) {
      return false;
    }
  }
  return true;
}

/** A sticky twin of `rule` when that cannot change what it matches; otherwise `rule` itself. */
export function anchoredRule(rule: RegExp): RegExp {
  if (rule instanceof AnchoredRule) return rule;
  if (rule.global || rule.sticky || rule.multiline || !anchorsWholePattern(rule.source)) return rule;
  return new AnchoredRule(rule.source, rule.flags + "y");
}

function anchorAll(rules: Record<string, unknown>): void {
  for (const [name, rule] of Object.entries(rules)) {
    if (rule instanceof RegExp) rules[name] = anchoredRule(rule);
  }
}

/** Replaces the parser's block and inline rules, in every flavour, by their anchored twins. */
export function anchorParserRules(): void {
  const { block, inline } = Lexer.rules;
  for (const flavour of Object.values(block)) anchorAll(flavour as Record<string, unknown>);
  for (const flavour of Object.values(inline)) anchorAll(flavour as Record<string, unknown>);
}

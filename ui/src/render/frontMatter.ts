// Front matter: split a leading YAML block off the text and load it; show it capped.
import { load } from "js-yaml";
import type { FrontMatter } from "./types";

const FRONT_MATTER = /^---\r?\n([\s\S]*?)\r?\n---\r?\n?/;

/**
 * True when a loaded value counts as front matter to show (the panel) and to mention (the
 * diagnostics): a mapping or list (even empty), a non-empty text, a non-zero number, true.
 */
export function hasFrontMatterData(data: unknown): boolean {
  return Boolean(data);
}

/** Splits a leading "---" block off `text` and loads it as one YAML document. */
export function splitFrontMatter(text: string): { body: string; frontMatter: FrontMatter } {
  const match = FRONT_MATTER.exec(text);
  if (!match) return { body: text, frontMatter: { data: null, raw: "" } };
  const raw = match[1] ?? "";
  return { body: text.slice(match[0].length), frontMatter: { data: loadYaml(raw), raw } };
}

// Any loader error (empty input, several documents, bad syntax) means "no data", silently.
function loadYaml(raw: string): unknown {
  try {
    return load(raw) ?? null;
  } catch {
    return null;
  }
}

/** Appended when `formatFrontMatterData` had to stop at its budget. */
export const FRONT_MATTER_CUT = "\n…";

/**
 * The loaded value as two-space-indented JSON (as `JSON.stringify(data, null, 2)` writes it),
 * stopping after `maxChars` characters. YAML aliases share one object, so a block of a few
 * hundred bytes can stand for a tree of billions of nodes: this walks only as far as it writes.
 * Cycles (a recursive alias) are written as the text "[Circular]".
 */
export function formatFrontMatterData(data: unknown, maxChars = 100_000): string {
  const out = new BoundedText(maxChars);
  writeJson(out, data, "", new Set());
  return out.full ? out.text() + FRONT_MATTER_CUT : out.text();
}

class BoundedText {
  private readonly parts: string[] = [];
  private left: number;
  full = false;
  constructor(limit: number) {
    this.left = Math.max(0, limit);
  }
  write(piece: string): void {
    if (this.full) return;
    if (piece.length > this.left) {
      this.parts.push(piece.slice(0, this.left));
      this.left = 0;
      this.full = true;
      return;
    }
    this.parts.push(piece);
    this.left -= piece.length;
  }
  text(): string {
    return this.parts.join("");
  }
}

function scalarJson(value: unknown): string | undefined {
  if (value === null) return "null";
  switch (typeof value) {
    case "string":
      return JSON.stringify(value);
    case "number":
      return Number.isFinite(value) ? String(value) : "null";
    case "boolean":
      return value ? "true" : "false";
    case "bigint":
      return JSON.stringify(value.toString());
    default:
      return undefined;
  }
}

// Values JSON leaves out of objects (and writes as null inside arrays).
function isOmitted(value: unknown): boolean {
  return value === undefined || typeof value === "function" || typeof value === "symbol";
}

function writeJson(out: BoundedText, value: unknown, indent: string, ancestors: Set<object>): void {
  if (out.full) return;
  const scalar = scalarJson(value);
  if (scalar !== undefined) return out.write(scalar);
  if (typeof value !== "object" || value === null) return out.write("null");
  if (value instanceof Date) return out.write(JSON.stringify(value));
  if (ancestors.has(value)) return out.write('"[Circular]"');
  ancestors.add(value);
  const inner = indent + "  ";
  if (Array.isArray(value)) {
    writeArray(out, value, indent, inner, ancestors);
  } else {
    writeObject(out, value, indent, inner, ancestors);
  }
  ancestors.delete(value);
}

function writeArray(out: BoundedText, items: unknown[], indent: string, inner: string, ancestors: Set<object>): void {
  if (items.length === 0) return out.write("[]");
  out.write("[");
  for (let i = 0; i < items.length && !out.full; i++) {
    out.write(i === 0 ? "\n" + inner : ",\n" + inner);
    const item = items[i];
    if (isOmitted(item)) out.write("null");
    else writeJson(out, item, inner, ancestors);
  }
  out.write("\n" + indent + "]");
}

function writeObject(out: BoundedText, object: object, indent: string, inner: string, ancestors: Set<object>): void {
  let first = true;
  for (const [key, item] of Object.entries(object)) {
    if (out.full) return;
    if (isOmitted(item)) continue;
    out.write((first ? "{\n" : ",\n") + inner + JSON.stringify(key) + ": ");
    first = false;
    writeJson(out, item, inner, ancestors);
  }
  out.write(first ? "{}" : "\n" + indent + "}");
}

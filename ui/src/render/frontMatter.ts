// Front matter: split a leading YAML block off the text and load it.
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

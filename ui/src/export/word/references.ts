// What links inside the document point at: Word bookmarks for the link targets, and the notes the
// footnote references bring with them as Word footnotes.
import type { Paragraph } from "docx";

/** The document's link targets and footnotes, as the inline conversion asks for them. */
export interface WordRefs {
  /** The Word bookmark name of an element id that a link of the document points at, or null. */
  bookmark(id: string): string | null;
  /** The converted note that a footnote reference (its link) points at, or null. */
  note(ref: Element): Paragraph[] | null;
  /** True when the footnote sections' notes are written as Word footnotes, so not as text at the end. */
  notesAsFootnotes: boolean;
}

/** No targets and no notes: links to places in the document are written as plain text. */
export const NO_REFS: WordRefs = { bookmark: () => null, note: () => null, notesAsFootnotes: false };

/** Word takes bookmark names of at most 40 letters, digits and underscores, starting with a letter. */
export const BOOKMARK_LENGTH = 40;

/** The footnote section at the document's end, written as Word footnotes instead. */
export function isFootnoteSection(el: Element): boolean {
  return el.tagName === "SECTION" && el.hasAttribute("data-footnotes");
}

/** True for a footnote reference's link, and for a note's link back to it. */
export const isFootnoteRef = (a: Element) => a.hasAttribute("data-footnote-ref");
export const isFootnoteBackRef = (a: Element) => a.hasAttribute("data-footnote-backref");

/** The element id a link points at when it points into the document ("#id"), else null. */
export function fragmentTarget(href: string): string | null {
  if (!href.startsWith("#") || href.length < 2) return null;
  try {
    return decodeURIComponent(href.slice(1));
  } catch {
    return href.slice(1);
  }
}

/** A Word bookmark name for an id: its letters, digits and underscores, unique among `taken`. */
export function bookmarkName(id: string, taken: ReadonlySet<string>): string {
  const clean = id
    .normalize("NFKD")
    .replace(/\p{M}/gu, "")
    .replace(/[^A-Za-z0-9_]+/g, "_")
    .replace(/^_+|_+$/g, "");
  const base = (/^[A-Za-z]/.test(clean) ? clean : `h_${clean}`).slice(0, BOOKMARK_LENGTH - 4);
  let name = base;
  for (let n = 2; taken.has(name); n++) name = `${base}_${n}`;
  return name;
}

/** Bookmark names for the ids under `content` that its "#…" links point at (footnotes aside). */
export function linkTargets(content: Element): Map<string, string> {
  const wanted = new Set<string>();
  for (const a of Array.from(content.querySelectorAll("a[href^='#']"))) {
    if (isFootnoteRef(a) || isFootnoteBackRef(a)) continue;
    const id = fragmentTarget(a.getAttribute("href") ?? "");
    if (id !== null) wanted.add(id);
  }
  const names = new Map<string, string>();
  const taken = new Set<string>();
  for (const el of Array.from(content.querySelectorAll("[id]"))) {
    if (!wanted.has(el.id) || names.has(el.id)) continue;
    const name = bookmarkName(el.id, taken);
    taken.add(name);
    names.set(el.id, name);
  }
  return names;
}

/**
 * The notes of the footnote sections under `content`, each converted by `convert` (a note's own
 * paragraphs; its links back to the text are left out by the inline conversion), by element id.
 */
export async function convertNotes(
  content: Element,
  convert: (note: Element) => Promise<Paragraph[]>,
): Promise<Map<string, Paragraph[]>> {
  const notes = new Map<string, Paragraph[]>();
  for (const section of Array.from(content.querySelectorAll("section[data-footnotes]"))) {
    for (const li of Array.from(section.querySelectorAll("li[id]"))) notes.set(li.id, await convert(li));
  }
  return notes;
}

/** The refs of a document: its link targets' bookmarks and its converted notes. */
export function documentRefs(targets: ReadonlyMap<string, string>, notes: ReadonlyMap<string, Paragraph[]>): WordRefs {
  return {
    notesAsFootnotes: true,
    bookmark: (id) => targets.get(id) ?? null,
    note: (ref) => {
      const id = fragmentTarget(ref.getAttribute("href") ?? "");
      return id === null ? null : (notes.get(id) ?? null);
    },
  };
}

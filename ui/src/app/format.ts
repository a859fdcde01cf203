// Small text helpers of the viewer: word count, names and the status and title messages.
import { hostError, message, sizeMessage, type Message } from "../i18n";
import { firstChars } from "../pageText";
import type { MarkdownFile } from "../shell";

/** Counts CJK ideographs one by one and ASCII letter-and-digit runs as one each. */
export function countWords(text: string): number {
  // One CJK ideograph, or one maximal run of ASCII letters and digits; a fresh regex per call
  // keeps its scan position out of module state.
  const word = /[\u4e00-\u9fa5]|[A-Za-z0-9]+/g;
  let n = 0;
  while (word.exec(text) !== null) n++;
  return n;
}

/**
 * A path text as a person reads it. The host hands over file-name bytes that are not UTF-8 as
 * characters U+10FF80–U+10FFFF, so the path leads back to the file; on screen each is U+FFFD.
 */
export function readablePath(path: string): string {
  return path.replace(/[\u{10FF80}-\u{10FFFF}]/gu, "\uFFFD");
}

/** The part after the last "/" or "\" (the whole text when there is neither), readable. */
export function baseName(path: string): string {
  const i = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return readablePath(path.slice(i + 1));
}

/** Status after a successful open. */
export function openedStatus(doc: Pick<MarkdownFile, "name" | "encoding" | "size">): Message {
  return message("fileOpened", { name: readablePath(doc.name), encoding: doc.encoding, size: sizeMessage(doc.size) });
}

/** Status after a failed open; a known error of the host is worded in the reader's language. */
export function openFailedStatus(error: string): Message {
  return message("openFailed", { error: hostError(error) });
}

/**
 * Characters other than white space, each code point one: what a language written without
 * spaces between words (Japanese) counts instead of words.
 */
export function countCharacters(text: string): number {
  let n = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    // The second half of a surrogate pair belongs to the character before it.
    if (c >= 0xdc00 && c <= 0xdfff) continue;
    if (c === 0x20 || (c >= 0x09 && c <= 0x0d) || c === 0x3000 || c === 0xa0) continue;
    n++;
  }
  return n;
}

/** A text's words, and its characters for a language that counts those instead. */
export interface TextCounts {
  words: number;
  characters: number;
}

/** Both counts of `text`. */
export function textCounts(text: string): TextCounts {
  return { words: countWords(text), characters: countCharacters(text) };
}

/** Status after a completed render: the time and the count the language uses. */
export function renderDoneStatus(ms: number, counts: TextCounts): Message {
  const words = message("stats_words", { n: counts.words, chars: counts.characters });
  return message("render_done", { ms: Math.round(ms), words });
}

/** The size of what is shown: the file's, or the pasted text's as UTF-8. */
export function shownSize(doc: Pick<MarkdownFile, "size"> | null, pastedText: string | null): number {
  if (doc) return doc.size;
  return pastedText === null ? 0 : new TextEncoder().encode(pastedText).length;
}

/** "3 hits": the search's count, singular for one. */
export function hitCountMessage(n: number): Message {
  return message("hitCount", { n });
}

/** Longest front-matter title the window shows, in code points. */
export const TITLE_MAX = 120;

/** The front matter's `title` as one line of at most 120 characters, or null when it names none. */
export function frontMatterTitle(data: unknown): string | null {
  if (typeof data !== "object" || data === null || Array.isArray(data)) return null;
  const title: unknown = (data as Record<string, unknown>).title;
  if (typeof title !== "string" && typeof title !== "number") return null;
  const line = String(title)
    .replace(/[\s\u0000-\u001f\u007f]+/g, " ")
    .trim();
  return line === "" ? null : firstChars(line, TITLE_MAX);
}

/**
 * The page and window title: the open document (named by its front matter's title when it has
 * one), then in folder mode the folder's name.
 */
export function windowTitle(
  doc: Pick<MarkdownFile, "name"> | null,
  folderRoot: string | null = null,
  docTitle: string | null = null,
): string {
  const named = doc ? (docTitle ?? readablePath(doc.name)) : null;
  const parts = [named, folderRoot === null ? null : readablePath(baseName(folderRoot))];
  return [...parts.filter((p) => p !== null), "QUEX"].join(" — ");
}

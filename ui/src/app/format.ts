// Small text helpers of the viewer: word count, names and the status and title messages.
import { hostError, message, sizeMessage, type Message } from "../i18n";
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

/** Status after a completed render. */
export function renderDoneStatus(ms: number, words: number): Message {
  return message("render_done", { ms: Math.round(ms), words: message("stats_words", { n: words }) });
}

/** The page and window title: the open document, then in folder mode the folder's name. */
export function windowTitle(doc: Pick<MarkdownFile, "name"> | null, folderRoot: string | null = null): string {
  const parts = [doc ? readablePath(doc.name) : null, folderRoot === null ? null : readablePath(baseName(folderRoot))];
  return [...parts.filter((p) => p !== null), "QUEX"].join(" — ");
}


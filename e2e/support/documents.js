// Test documents and the facts a test expects of them.
import { utimesSync, writeFileSync } from "node:fs";

/** A document with a title and `count` numbered sections, long enough to scroll. */
export function sectionedDocument(count, { title = "Title", bodyOf = (i) => `Paragraph of section ${i}.` } = {}) {
  const parts = [`# ${title}`, ""];
  for (let i = 1; i <= count; i++) parts.push(`## Section ${i}`, "", bodyOf(i), "", bodyOf(i), "");
  return parts.join("\n");
}

/**
 * The word count the status line reports, computed here independently of the page: every CJK
 * unified ideograph counts one, every run of ASCII letters and digits counts one.
 */
export function countWords(text) {
  return (text.match(/[\u4e00-\u9fa5]|[A-Za-z0-9]+/g) ?? []).length;
}

/** The status line's size text for a byte count. */
export function formatSize(bytes) {
  return bytes > 1048576 ? `${(bytes / 1048576).toFixed(1)} MB` : `${(bytes / 1024).toFixed(1)} KB`;
}

/** Writes `text` as UTF-8 and returns the path. */
export function writeDocument(path, text) {
  writeFileSync(path, text, "utf8");
  return path;
}

/** Moves the file's modification time `seconds` ahead of now: a change the watcher must see. */
export function touchAhead(path, seconds) {
  const when = new Date(Date.now() + seconds * 1000);
  utimesSync(path, when, when);
}

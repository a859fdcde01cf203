// A book of real Markdown, to measure beside the generated one: whole documents that Debian's
// packages installed on this machine (Node.js's API reference, and as much again of the other
// packages' READMEs, guides and notes) put one after another up to a given size. Only system
// documents are taken, so a change of the page's npm packages leaves the book as it was. Nothing
// of it is kept in the repository.
import { createHash } from "node:crypto";
import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import path from "node:path";

const DOCS = "/usr/share/doc";
const NODE_API = path.join(DOCS, "nodejs", "api");
// Release notes: long lists of commit links, little else.
const CHANGELOGS = path.join(DOCS, "nodejs", "changelogs");

// Every Markdown file below `folder`, in a fixed order.
function markdownBelow(folder) {
  if (!existsSync(folder)) return [];
  return readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((e) => e.isFile() && e.name.endsWith(".md"))
    .map((e) => path.join(e.parentPath, e.name))
    .sort();
}

// Documents from the two lists, the one with fewer bytes taken so far first, as long as they fit
// in `bytes` (a document too long for the room left is passed over: a shorter one may fit).
function pickEvenly(lists, bytes) {
  const taken = lists.map(() => 0);
  const next = lists.map(() => 0);
  const parts = [];
  let size = 0;
  for (;;) {
    const open = lists.map((_, i) => i).filter((i) => next[i] < lists[i].length);
    if (open.length === 0) return parts;
    const i = open.reduce((a, b) => (taken[b] < taken[a] ? b : a));
    const text = readFileSync(lists[i][next[i]++], "utf8").trim();
    const added = Buffer.byteLength(text) + 2;
    if (text === "" || size + added > bytes) continue;
    parts.push(text);
    taken[i] += added;
    size += added;
  }
}

/**
 * Writes a book of whole real documents, as many as fit in `bytes`, as `name` in `folder`.
 * Returns {file, documents, digest} (the digest tells two runs' books apart), or null
 * when this machine has no such documents.
 * @param {string} folder
 * @param {{ name?: string, bytes: number }} options
 */
export function writeRealBook(folder, { name = "real-book.md", bytes }) {
  const all = markdownBelow(DOCS);
  const reference = all.filter((file) => path.dirname(file) === NODE_API);
  const others = all.filter((file) => path.dirname(file) !== NODE_API && !file.startsWith(`${CHANGELOGS}/`));
  const parts = pickEvenly([reference, others], bytes);
  if (parts.length === 0) return null;
  const book = `${parts.join("\n\n")}\n`;
  const out = path.join(folder, name);
  writeFileSync(out, book, "utf8");
  return { file: out, documents: parts.length, digest: createHash("sha256").update(book).digest("hex").slice(0, 12) };
}

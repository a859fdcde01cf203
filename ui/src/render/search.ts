// In-document search: hit lines of the source, hit marks in the rendered content, scrolling to a mark.

/** The selector of the highlight marks. */
export const HIT_SELECTOR = "mark.hit";

/**
 * The 1-based numbers of the source lines holding `searchText` (letter case ignored, the text
 * itself untrimmed), each line once; empty for a blank text or when no file is open.
 */
export function findHitLines(searchText: string, doc: { content: string } | null): number[] {
  if (doc === null || searchText.trim() === "") return [];
  const needle = searchText.toLowerCase();
  const text = doc.content.toLowerCase();
  const hits: number[] = [];
  // Find occurrences in the whole text and map them to lines, rather than testing every line:
  // a rare needle in a large document then costs one scan.
  let line = 1;
  let lineStart = 0;
  let at = text.indexOf(needle);
  while (at >= 0) {
    for (let nl = text.indexOf("\n", lineStart); nl >= 0 && nl < at; nl = text.indexOf("\n", lineStart)) {
      line++;
      lineStart = nl + 1;
    }
    // An occurrence that reaches over a line feed belongs to no line.
    const lineEnd = text.indexOf("\n", lineStart);
    if (lineEnd < 0 || at + needle.length <= lineEnd) {
      hits.push(line);
      at = lineEnd < 0 ? -1 : text.indexOf(needle, lineEnd + 1);
    } else {
      at = text.indexOf(needle, at + 1);
    }
  }
  return hits;
}

/** Removes every hit mark under `container`, putting its text back and merging the text nodes. */
export function clearHits(container: ParentNode): void {
  const parents = new Set<Node>();
  for (const mark of Array.from(container.querySelectorAll(HIT_SELECTOR))) {
    const parent = mark.parentNode;
    if (parent === null) continue;
    parent.insertBefore(mark.ownerDocument.createTextNode(mark.textContent ?? ""), mark);
    mark.remove();
    parents.add(parent);
  }
  for (const parent of parents) parent.normalize();
}

function textNodesWith(container: Node, needle: string): Text[] {
  const doc = container.ownerDocument ?? document;
  const walker = doc.createTreeWalker(container, NodeFilter.SHOW_TEXT);
  const found: Text[] = [];
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
    if (node instanceof Text && node.data.toLowerCase().includes(needle)) found.push(node);
  }
  return found;
}

// Positions come from the lower-cased text and apply to the node's own text, so after a
// character whose lower case is longer (such as "İ") the marked ranges are shifted.
function markOccurrences(node: Text, needle: string): void {
  const doc = node.ownerDocument;
  const own = node.data;
  const lower = own.toLowerCase();
  const parts = doc.createDocumentFragment();
  let done = 0;
  for (let p = lower.indexOf(needle); p >= 0; p = lower.indexOf(needle, p + needle.length)) {
    if (p > done) parts.append(doc.createTextNode(own.slice(done, p)));
    const mark = doc.createElement("mark");
    mark.className = "hit";
    mark.textContent = own.slice(p, p + needle.length);
    parts.append(mark);
    done = p + needle.length;
  }
  if (done < own.length) parts.append(doc.createTextNode(own.slice(done)));
  node.replaceWith(parts);
}

/**
 * Marks every occurrence of `text` (letter case ignored) in the text nodes under `container`,
 * each in a `mark` with class `hit`, after removing the marks of before. A blank text only clears.
 */
export function highlightHits(container: HTMLElement, text: string): void {
  clearHits(container);
  if (text.trim() === "") return;
  const needle = text.toLowerCase();
  for (const node of textNodesWith(container, needle)) markOccurrences(node, needle);
}

/** Scrolls the k-th hit mark of the page (from 0) to the middle of its scrolling area, if there is one. */
export function scrollToHit(k: number, root: ParentNode = document): void {
  const mark = Number.isInteger(k) && k >= 0 ? root.querySelectorAll(HIT_SELECTOR)[k] : undefined;
  mark?.scrollIntoView({ behavior: "smooth", block: "center" });
}

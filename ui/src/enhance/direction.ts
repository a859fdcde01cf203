// Text direction in documents: each block of text finds its own, so an Arabic, Hebrew or Persian
// paragraph reads and aligns right to left inside a left-to-right page.

// Blocks whose own text sets their direction ("auto" looks at the first strong letter).
const TEXT_BLOCKS = "p, h1, h2, h3, h4, h5, h6";
// Table cells are many and short: each reads its first letter here and says its direction only
// where it differs from its table's. An element set to "auto" costs the engine a look through
// its text whenever it is put into the page, which for 400,000 cells took seconds.
const CELLS = "td, th";
// Blocks holding other blocks: "auto" would skip the paragraphs inside (they have a direction of
// their own), so these take the direction of the first letter of all their text, or their
// parent's when they hold no letter. Tables too: their column order follows it. (An "auto" block
// without a letter is read through again for every node put into it: a table part of 2,000
// figures took a quarter of a second to move.)
const CONTAINERS = "blockquote, table";
// A list takes the direction of the first letter of its text outside code, and its items and the
// lists nested in them take the outermost list's: a Hebrew item that starts with an English word
// or a nested list of English names keeps its bullet on the list's side, beside its text.
const LISTS = "ul, ol";
// Text that says nothing of the direction of the prose around it.
const CODE = "code, pre, kbd, samp";

const LETTER = /\p{L}/u;
const RIGHT_TO_LEFT =
  /[\p{Script=Arabic}\p{Script=Hebrew}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}\p{Script=Samaritan}\p{Script=Mandaic}\p{Script=Adlam}]/u;

/** "rtl" or "ltr" after the first letter of `text`; null when it has none. */
export function firstLetterDirection(text: string): "rtl" | "ltr" | null {
  const letter = LETTER.exec(text)?.[0];
  if (letter === undefined) return null;
  return RIGHT_TO_LEFT.test(letter) ? "rtl" : "ltr";
}

// The direction of the first letter of `block`'s text outside code; null when it has none.
function proseDirection(block: Element): "rtl" | "ltr" | null {
  const doc = block.ownerDocument;
  const walker = doc.createTreeWalker(block, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
    if (node.parentElement?.closest(CODE)) continue;
    const direction = firstLetterDirection(node.nodeValue ?? "");
    if (direction !== null) return direction;
  }
  return null;
}

/**
 * Gives the text blocks under `root` the direction of their own text, unless the document set
 * one itself.
 */
export function setTextDirections(root: ParentNode): void {
  const containers = Array.from(root.querySelectorAll(CONTAINERS)).filter((block) => !block.hasAttribute("dir"));
  const directions = containers.map((block) => firstLetterDirection(block.textContent ?? ""));
  const lists = Array.from(root.querySelectorAll(LISTS)).filter(
    (list) => !list.hasAttribute("dir") && list.parentElement?.closest("li") == null,
  );
  const listDirections = lists.map(proseDirection);
  // Inner blocks first, and containers from the innermost out: a "dir" set below a block marked
  // "auto" (the document may mark one) makes the engine look through all of its text again.
  for (const block of Array.from(root.querySelectorAll(TEXT_BLOCKS))) {
    if (!block.hasAttribute("dir")) block.setAttribute("dir", "auto");
  }
  for (let i = containers.length - 1; i >= 0; i--) {
    const direction = directions[i];
    if (direction !== null) containers[i].setAttribute("dir", direction);
  }
  lists.forEach((list, i) => {
    const direction = listDirections[i];
    if (direction !== null) list.setAttribute("dir", direction);
  });
  // Cells last: a cell with a letter is in a table whose direction is set by now.
  for (const cell of Array.from(root.querySelectorAll(CELLS))) {
    if (cell.hasAttribute("dir")) continue;
    const own = firstLetterDirection(cell.textContent ?? "");
    if (own !== null && own !== cell.closest("table")?.getAttribute("dir")) cell.setAttribute("dir", own);
  }
}

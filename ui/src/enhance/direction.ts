// Text direction in documents: each block of text finds its own, so an Arabic, Hebrew or Persian
// paragraph reads and aligns right to left inside a left-to-right page.

// Blocks whose own text sets their direction ("auto" looks at the first strong letter).
const TEXT_BLOCKS = "p, h1, h2, h3, h4, h5, h6, td, th";
// Blocks holding other blocks: "auto" would skip the paragraphs inside (they have a direction of
// their own), so these take the direction of the first letter of all their text. Lists and tables
// too: their markers, indents and column order follow it.
const CONTAINERS = "ul, ol, li, blockquote, table";

const LETTER = /\p{L}/u;
const RIGHT_TO_LEFT = /[\p{Script=Arabic}\p{Script=Hebrew}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}\p{Script=Samaritan}\p{Script=Mandaic}\p{Script=Adlam}]/u;

/** "rtl" or "ltr" after the first letter of `text`; null when it has none. */
export function firstLetterDirection(text: string): "rtl" | "ltr" | null {
  const letter = LETTER.exec(text)?.[0];
  if (letter === undefined) return null;
  return RIGHT_TO_LEFT.test(letter) ? "rtl" : "ltr";
}

/**
 * Gives the text blocks under `root` the direction of their own text, unless the document set
 * one itself.
 */
export function setTextDirections(root: ParentNode): void {
  const containers = Array.from(root.querySelectorAll(CONTAINERS)).filter((block) => !block.hasAttribute("dir"));
  const directions = containers.map((block) => firstLetterDirection(block.textContent ?? "") ?? "auto");
  // Inner blocks first, and containers from the innermost out: a "dir" set below a container
  // already marked "auto" makes the engine look through all of that container's text again,
  // which for a long list (thousands of footnotes without a letter) took seconds.
  for (const block of Array.from(root.querySelectorAll(TEXT_BLOCKS))) {
    if (!block.hasAttribute("dir")) block.setAttribute("dir", "auto");
  }
  for (let i = containers.length - 1; i >= 0; i--) containers[i].setAttribute("dir", directions[i]);
}

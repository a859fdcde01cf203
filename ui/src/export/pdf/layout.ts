// The off-screen copy of the content at the PDF's width, and what is measured on it.
import { hideCopyButtons } from "../snapshot";
import type { BlockBox } from "./geometry";

const ATOMIC_CLASSES = ["math-block", "katex-display", "mermaid-block", "table-wrap"];
const ATOMIC_TAGS = ["TABLE", "PRE", "IMG", "FIGURE"];

/** A block a page break should not cut: a formula, diagram, table, picture or figure. */
export function isAtomicBlock(el: Element): boolean {
  return (
    ATOMIC_CLASSES.some((c) => el.classList.contains(c)) ||
    ATOMIC_TAGS.includes(el.tagName) ||
    el.querySelector("img, figure, svg") !== null
  );
}

/** A deep copy of the content in a W px wide container far left of the page. */
export interface OffscreenCopy {
  container: HTMLDivElement;
  copy: HTMLElement;
  remove(): void;
}

/** Copies `content` into a new container of width `width`, appended to the body. */
export function mountOffscreenCopy(content: HTMLElement, width: number): OffscreenCopy {
  const copy = content.cloneNode(true);
  if (!(copy instanceof HTMLElement)) throw new Error("content copy is not an element");
  // The page keeps one element with this id; the copy needs only its class for its look.
  copy.removeAttribute("id");
  // Laid out as the capture draws it: without the copy buttons, which take room in a code
  // block's header. Measured with them, page breaks drifted below the blocks they should
  // start, cutting the first rows of a table or diagram onto the page before.
  hideCopyButtons(copy);
  const container = document.createElement("div");
  // The light theme's text colour: html2canvas copies the live page's computed styles into svg
  // elements, so a formula's root sign (fill: currentColor) would keep the dark theme's near-white.
  container.setAttribute(
    "style",
    `width:${width}px;padding:0;background:#fff;position:absolute;left:-99999px;top:0;color:#1f2328`,
  );
  container.appendChild(copy);
  document.body.appendChild(container);
  return { container, copy, remove: () => container.remove() };
}

/** What the measuring pass finds. */
export interface ContentLayout {
  /** The copy's direct children, from the container's top. */
  blocks: BlockBox[];
  /** H: the container's scroll height plus the bottom allowance. */
  total: number;
  /** Bottom of the lowest block: below it lie only padding and the allowance. */
  inkBottom: number;
}

/** Measures the copy's direct children against its container. */
export function measureLayout(copy: OffscreenCopy, bottomAllowance: number): ContentLayout {
  const origin = copy.container.getBoundingClientRect().top;
  const blocks: BlockBox[] = [];
  let inkBottom = 0;
  for (const child of Array.from(copy.copy.children)) {
    const r = child.getBoundingClientRect();
    const top = r.top - origin;
    const bottom = top + r.height;
    blocks.push({ top, bottom, atomic: isAtomicBlock(child) });
    inkBottom = Math.max(inkBottom, bottom);
  }
  return { blocks, total: copy.container.scrollHeight + bottomAllowance, inkBottom };
}

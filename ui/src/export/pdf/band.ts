// Drawing one chunk of a long copy. html2canvas copies and parses every element of what it draws,
// not just the rows it is asked for, so a 50-page document cost a whole-document copy per chunk.
// While a chunk is drawn, the blocks far from it stand aside for plain spacers that keep every
// other block exactly where it was.

/** Slack around a chunk within which blocks stay: shadows and overflow may reach into it. */
export const CHUNK_REACH = 400;

/** A direct child of the copy, from the container's top. */
export interface Extent {
  top: number;
  bottom: number;
}

/**
 * The blocks that may show in rows [top, bottom) give or take `reach`: the index range
 * [first, last], or null when there is nothing to set aside (or no block to keep).
 */
export function bandBlocks(
  blocks: readonly Extent[],
  top: number,
  bottom: number,
  reach: number,
): { first: number; last: number } | null {
  let first = 0;
  while (first < blocks.length && blocks[first].bottom < top - reach) first++;
  let last = blocks.length - 1;
  while (last >= first && blocks[last].top > bottom + reach) last--;
  if (first > last) return null;
  if (first === 0 && last === blocks.length - 1) return null;
  return { first, last };
}

function spacer(height: number): HTMLDivElement {
  const div = document.createElement("div");
  div.setAttribute("style", `display:block;height:${height}px;margin:0;padding:0;border:0`);
  return div;
}

function extents(copy: HTMLElement, origin: HTMLElement): Extent[] {
  const zero = origin.getBoundingClientRect().top;
  return Array.from(copy.children, (child) => {
    const r = child.getBoundingClientRect();
    return { top: r.top - zero, bottom: r.bottom - zero };
  });
}

const topOf = (el: Element, origin: HTMLElement) => el.getBoundingClientRect().top - origin.getBoundingClientRect().top;

/**
 * Replaces the direct children of `copy` that lie far outside rows [top, bottom) of `origin` by
 * spacers, and returns what puts them back. The kept blocks are checked to stand where they
 * stood; when they can't be made to (margins that no longer collapse the same way), nothing is
 * set aside and the chunk is drawn from the whole copy as before.
 */
export function setAsideOutside(
  copy: HTMLElement,
  origin: HTMLElement,
  top: number,
  bottom: number,
  reach: number = CHUNK_REACH,
): () => void {
  const children = Array.from(copy.children);
  const boxes = extents(copy, origin);
  const band = bandBlocks(boxes, top, bottom, reach);
  if (!band) return () => {};
  const leading = children.slice(0, band.first);
  const trailing = children.slice(band.last + 1);
  const lead = leading.length > 0 ? spacer(boxes[band.first].top - boxes[0].top) : null;
  const trail = trailing.length > 0 ? spacer(boxes[boxes.length - 1].bottom - boxes[band.last + 1].top) : null;
  if (lead) {
    leading[0].before(lead);
    for (const el of leading) el.remove();
  }
  if (trail) {
    trailing[0].before(trail);
    for (const el of trailing) el.remove();
  }
  const restore = () => {
    lead?.replaceWith(...leading);
    trail?.replaceWith(...trailing);
  };

  // The lead spacer stands in for the set-aside blocks and their margins; correct its height by
  // what the first kept block moved (once, since a spacer with height has no margin to collapse).
  const kept = children[band.first];
  const wanted = boxes[band.first].top;
  if (lead) {
    const height = boxes[band.first].top - boxes[0].top + (wanted - topOf(kept, origin));
    if (!(height > 0)) {
      restore();
      return () => {};
    }
    lead.style.height = `${height}px`;
  }
  if (Math.abs(topOf(kept, origin) - wanted) > 0.25) {
    restore();
    return () => {};
  }
  return restore;
}

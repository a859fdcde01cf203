// Reading position: the heading at the top, scroll progress, back-to-top and heading scrolls.

/** The headings that can mark the reading position (levels 4 to 6 never do). */
export const HEADING_SELECTOR = ".qx-content h1,.qx-content h2,.qx-content h3";

/** A heading counts as "at the top" while its top edge is at most this far below the viewport top. */
export const TOP_LIMIT_PX = 80;

/** Below this scrollable height a pane counts as not scrollable (progress 0). */
export const MIN_SCROLLABLE_PX = 8;

/**
 * The id of the heading at the top of the reading area: of the h1–h3 in the article whose top is
 * at most 80 px below the viewport top, the lowest one (the first on ties); null when none qualifies
 * or the chosen heading has no id.
 */
export function headingNearTop(root: ParentNode = document): string | null {
  let best: Element | null = null;
  let bestTop = -Infinity;
  for (const h of root.querySelectorAll(HEADING_SELECTOR)) {
    const top = h.getBoundingClientRect().top;
    if (top <= TOP_LIMIT_PX && top > bestTop) {
      best = h;
      bestTop = top;
    }
  }
  return best && best.id !== "" ? best.id : null;
}

/** The progress of a scrolled pane from 0 to 1, or null when the element is not a reading pane. */
export function paneProgress(el: Element): number | null {
  if (!el.classList.contains("content") && !el.classList.contains("source")) return null;
  const scrollable = el.scrollHeight - el.clientHeight;
  if (scrollable <= MIN_SCROLLABLE_PX) return 0;
  return Math.min(el.scrollTop / scrollable, 1);
}

/** The pane that back-to-top and the reload restore act on: the first `content`, else `source`. */
export function readingPane(root: ParentNode = document): HTMLElement | null {
  return root.querySelector<HTMLElement>(".content") ?? root.querySelector<HTMLElement>(".source");
}

/** Scrolls the reading pane smoothly to its top. */
export function scrollToTop(root: ParentNode = document): void {
  readingPane(root)?.scrollTo({ top: 0, behavior: "smooth" });
}

/** Scrolls the element with `id` to the top of its pane (less its scroll margin); false when absent. */
export function scrollToId(id: string, smooth: boolean, doc: Document = document): boolean {
  const el = doc.getElementById(id);
  if (!el) return false;
  el.scrollIntoView({ block: "start", behavior: smooth ? "smooth" : "auto" });
  return true;
}

/** Where the reader is, remembered before a reload. */
export interface ReadingPlace {
  headingId: string | null;
  offset: number;
}

/** Notes the heading at the top and the content pane's offset. */
export function rememberPlace(doc: Document = document): ReadingPlace {
  const pane = doc.querySelector<HTMLElement>(".content");
  return { headingId: headingNearTop(doc), offset: pane ? pane.scrollTop : 0 };
}

/** Puts the remembered heading back at the top, or the pane back at its offset. */
export function restorePlace(place: ReadingPlace, doc: Document = document): void {
  if (place.headingId !== null) {
    // A heading that the new text no longer has leaves the pane where the new content put it.
    scrollToId(place.headingId, false, doc);
    return;
  }
  const pane = doc.querySelector<HTMLElement>(".content");
  if (pane) pane.scrollTop = place.offset;
}

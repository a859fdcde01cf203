// The reader's way through the hits: which pane is searched, the count once the marks are in,
// the current hit, stepping with the keys and going to a result of the list.
import { firstHitFrom, hitMarks, markCurrentHit, type SearchQuery } from "../enhance/search";
import type { ViewerSession } from "./flows";
import { message, say } from "../i18n";
import { whenSettled } from "./insertion";
import type { ViewerState, ViewMode } from "./state";

/** The source view's element (alone, or the source half of the split view). */
export const SOURCE_VIEW_SELECTOR = ".source-view";

/** The state of a search not yet counted: its marks are being placed. */
export const HITS_PENDING: Pick<ViewerState, "hitCount" | "hitIndex"> = { hitCount: null, hitIndex: -1 };

/** The hit counter: "k of N" over the marks of the searched pane, "…" until they are counted. */
export function hitCounter(state: Pick<ViewerState, "lang" | "hitCount" | "hitIndex">): string {
  if (state.hitCount === null) return "…";
  return say(state.lang, message("hitOf", { k: state.hitIndex + 1, n: state.hitCount }));
}

/** How long a step waits at most for the marks to be all in place. */
const MARKS_WAIT_MS = 20_000;

// What the source view alone searches is its text; otherwise the rendered article is searched.
const searchedKind = (mode: ViewMode) => (mode === "source" ? "source" : "article");

/** True when the marks of `s` differ from those of `prev`: other text, toggles or searched pane. */
export function searchChanged(s: ViewerState, prev: ViewerState): boolean {
  return (
    s.doc !== prev.doc ||
    s.pastedText !== prev.pastedText ||
    s.searchText !== prev.searchText ||
    s.searchCase !== prev.searchCase ||
    s.searchWord !== prev.searchWord ||
    searchedKind(s.viewMode) !== searchedKind(prev.viewMode)
  );
}

/** The query the marks are placed for: the trimmed search text and the toggles. */
export function searchQuery(s: Pick<ViewerState, "searchText" | "searchCase" | "searchWord">): SearchQuery {
  return { text: s.searchText.trim(), matchCase: s.searchCase, wholeWord: s.searchWord };
}

/** The pane whose marks the count, the steps and the results list go through, or null. */
export function searchedPane(viewMode: ViewMode, doc: Document = document): HTMLElement | null {
  return searchedKind(viewMode) === "source"
    ? doc.querySelector<HTMLElement>(`main.content ${SOURCE_VIEW_SELECTOR}`)
    : doc.getElementById("qx-content");
}

// The element that scrolls `pane`: the reading pane, or the source half of the split view.
function scrollerOf(pane: Element): Element {
  return pane.closest(`main.content, ${SOURCE_VIEW_SELECTOR}.pane`) ?? pane;
}

function inView(mark: Element, scroller: Element): boolean {
  const m = mark.getBoundingClientRect();
  const v = scroller.getBoundingClientRect();
  return m.bottom > v.top && m.top < v.bottom;
}

/**
 * Called once the marks of `pane` are all in place: counts them, and makes current the first hit
 * at or below the top of the reader's view (the reader is not moved). Content shown again for the
 * same search (a theme switch, a reload) keeps its current hit.
 */
export function hitsPlaced(viewer: ViewerSession, pane: HTMLElement): void {
  const s = viewer.store.get();
  if (searchedPane(s.viewMode, pane.ownerDocument) !== pane) return;
  const marks = hitMarks(pane);
  const again = s.hitCount === marks.length && s.hitIndex >= 0 && s.hitIndex < marks.length;
  const index = again ? s.hitIndex : firstHitFrom(marks, scrollerOf(pane).getBoundingClientRect().top);
  markCurrentHit(index, pane);
  viewer.store.set((now) => ({ hitCount: marks.length, hitIndex: index, hitSerial: now.hitSerial + 1 }));
}

/** Makes hit `k` current and scrolls it into view. */
export function goToHit(viewer: ViewerSession, k: number): void {
  const pane = searchedPane(viewer.store.get().viewMode);
  if (pane === null || markCurrentHit(k, pane) === null) return;
  viewer.deps.services.scrollToHit(k, pane);
  viewer.store.set({ hitIndex: k });
}

/**
 * The hit a step in `direction` goes to from `current` of `count`: the current one itself when
 * it is out of view and the step is forward (it was chosen by the reader's place, not yet
 * shown), otherwise the next or previous one, round the end.
 */
export function steppedHit(current: number, count: number, direction: 1 | -1, currentInView: boolean): number {
  if (count <= 0) return -1;
  if (current < 0 || current >= count) return direction > 0 ? 0 : count - 1;
  if (!currentInView && direction > 0) return current;
  return (current + direction + count) % count;
}

/** Enter, F3, Ctrl+G (forward) and their Shift forms: the next or previous hit, once all are marked. */
export async function stepHit(viewer: ViewerSession, direction: 1 | -1): Promise<void> {
  const pane = searchedPane(viewer.store.get().viewMode);
  if (pane === null) return;
  await whenSettled(pane, MARKS_WAIT_MS);
  const s = viewer.store.get();
  const marks = hitMarks(pane);
  const current = marks[s.hitIndex];
  const k = steppedHit(s.hitIndex, marks.length, direction, current !== undefined && inView(current, scrollerOf(pane)));
  if (k >= 0) goToHit(viewer, k);
}

// Which elements are near the reader's screen: diagrams are drawn as they come near it.

/**
 * Watches `targets` and calls `onChange` with those that came near the screen and those that
 * went away from it, first for all of them once laid out, then whenever that changes. Returns
 * the function that stops watching.
 */
export type NearWatcher = (
  targets: readonly Element[],
  onChange: (near: Element[], far: Element[]) => void,
) => () => void;

// How far beyond the screen counts as near, in screen heights, above and below: far enough to
// draw a diagram before it scrolls into sight.
const NEAR_SCREENS = 1;

// The box that scrolls the targets (the reading pane), or null for the window.
function scrollingBox(el: Element): Element | null {
  const view = el.ownerDocument.defaultView;
  for (let box = el.parentElement; box !== null && view !== null; box = box.parentElement) {
    if (/^(?:auto|scroll)$/.test(view.getComputedStyle(box).overflowY)) return box;
  }
  return null;
}

/**
 * The page's watcher, over the scrolling box of the targets. Without intersection observers (a
 * document without layout) every target is near at once.
 */
export const watchNearScreen: NearWatcher = (targets, onChange) => {
  const first = targets[0];
  if (first === undefined) return () => {};
  const view = first.ownerDocument.defaultView;
  if (!view || typeof view.IntersectionObserver !== "function") {
    queueMicrotask(() => onChange([...targets], []));
    return () => {};
  }
  const observer = new view.IntersectionObserver(
    (entries) => {
      const near: Element[] = [];
      const far: Element[] = [];
      for (const entry of entries) (entry.isIntersecting ? near : far).push(entry.target);
      onChange(near, far);
    },
    { root: scrollingBox(first), rootMargin: `${NEAR_SCREENS * 100}% 0px` },
  );
  for (const target of targets) observer.observe(target);
  return () => observer.disconnect();
};

// How far each candidate lies from the visible part of its scrolling box (the same for all), in px.
function distancesFromScreen(candidates: readonly Element[]): number[] {
  const first = candidates[0];
  if (first === undefined) return [];
  const box = scrollingBox(first);
  const screen = box
    ? box.getBoundingClientRect()
    : { top: 0, bottom: first.ownerDocument.defaultView?.innerHeight ?? 0 };
  return candidates.map((el) => {
    const rect = el.getBoundingClientRect();
    return Math.max(0, screen.top - rect.bottom, rect.top - screen.bottom);
  });
}

/** Of `candidates` (all in one scrolling box), the one nearest its visible part; the earliest of those as near. */
export function nearestToScreen(candidates: readonly Element[]): Element | undefined {
  const distances = distancesFromScreen(candidates);
  return candidates[distances.indexOf(Math.min(...distances))];
}

/** `candidates` (all in one scrolling box), the farthest from its visible part first; equally far ones in their order. */
export function farthestFirst(candidates: readonly Element[]): Element[] {
  const distances = distancesFromScreen(candidates);
  return candidates
    .map((el, i) => ({ el, d: distances[i] }))
    .sort((a, b) => b.d - a.d)
    .map(({ el }) => el);
}

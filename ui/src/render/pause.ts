// Pauses that let the page's thread paint and answer input during long work.

/** Resolves in a later task of the event loop (after a frame, when one is due). */
export function nextTask(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

/**
 * Resolves just after the next frame has been painted, or after `limitMs` when no frame comes
 * (a hidden window paints none).
 */
export function afterNextFrame(limitMs = 100, view: Window = window): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, limitMs);
    view.requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(timer);
        resolve();
      }, 0),
    );
  });
}

/**
 * A pause to call between the steps of long work: it yields to the event loop only once about
 * `workMs` have passed since the last yield, so short work runs straight through and long work
 * gives the thread back several times a second without paying a timer per step.
 */
export function pauser(workMs: number, now: () => number = () => performance.now()): () => Promise<void> {
  let since = now();
  return async () => {
    if (now() - since < workMs) return;
    await nextTask();
    since = now();
  };
}

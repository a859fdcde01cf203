// Pauses that let the page's thread paint and answer input during long work.

/** Resolves in a later task of the event loop (after a frame, when one is due). */
export function nextTask(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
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

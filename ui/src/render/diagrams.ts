// The diagram store: Mermaid sources of the latest render, looked up by placeholder index, and the
// heights diagrams were last drawn at.

// One of the two pieces of module state the design names: it must outlive the render so that the
// enhancement of the HTML on screen can read it.
const diagramSources: string[] = [];

/** Empties the store; called when a render starts. */
export function clearDiagrams(): void {
  diagramSources.length = 0;
}

/** Appends a source and returns its index (the placeholder's `data-mermaid`). */
export function addDiagram(source: string): number {
  diagramSources.push(source);
  return diagramSources.length - 1;
}

/** Number of sources of the latest render. */
export function diagramCount(): number {
  return diagramSources.length;
}

/** The source at `index` of the latest render, or null outside the list. */
export function diagramSource(index: number): string | null {
  if (!Number.isInteger(index) || index < 0 || index >= diagramSources.length) return null;
  return diagramSources[index] ?? null;
}

/**
 * Runs `work` with a store of its own, empty at the start, and puts the latest render's sources
 * back afterwards: for a render whose diagrams are never drawn (a first screen shown ahead).
 */
export function withOwnDiagrams<T>(work: () => T): T {
  const saved = diagramSources.splice(0);
  try {
    return work();
  } finally {
    diagramSources.length = 0;
    diagramSources.push(...saved);
  }
}

// The height each diagram was last drawn at, by its look, width and source: a placeholder shown
// again (Back, a reload, a theme switch and back) keeps the box of its drawing until it is drawn
// anew, so nothing below it moves. Part of the same store; the oldest go first.
const drawnHeights = new Map<string, number>();
const DRAWN_HEIGHTS_KEPT = 1000;

/** Notes the height the diagram known by `key` was drawn at. */
export function rememberDiagramHeight(key: string, height: number): void {
  drawnHeights.delete(key);
  drawnHeights.set(key, height);
  if (drawnHeights.size > DRAWN_HEIGHTS_KEPT) drawnHeights.delete(drawnHeights.keys().next().value as string);
}

/** The height the diagram known by `key` was last drawn at, or null. */
export function rememberedDiagramHeight(key: string): number | null {
  return drawnHeights.get(key) ?? null;
}

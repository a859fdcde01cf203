// The diagram store: Mermaid sources of the latest render, looked up by placeholder index.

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

// Whether the side bar shows the front-matter panel for a loaded YAML value.

/** True when the panel has something to show: a mapping or list (even empty), a non-empty text, a non-zero number, true. */
export function hasFrontMatterData(data: unknown): boolean {
  return Boolean(data);
}

// The base name every export file is named after.

/** The name used when no file is open (pasted text). */
export const UNNAMED_DOCUMENT = "document";

/**
 * The open file's name without one trailing ".md" (lower case only), or "document" without a
 * file: notes.md → notes, while Notes.MD and report.markdown stay whole. A name that would be
 * left with nothing but dots (".md", "..md") stays whole too, as the command line names it.
 */
export function exportBaseName(fileName: string | null): string {
  if (fileName === null) return UNNAMED_DOCUMENT;
  const base = fileName.endsWith(".md") ? fileName.slice(0, -3) : fileName;
  return /^\.*$/.test(base) ? fileName || UNNAMED_DOCUMENT : base;
}

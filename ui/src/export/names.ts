// The base name every export file is named after.

/** The name used when no file is open (pasted text). */
export const UNNAMED_DOCUMENT = "document";

/**
 * The open file's name without one trailing ".md" (lower case only), or "document" without a
 * file: notes.md → notes, while Notes.MD and report.markdown stay whole.
 */
export function exportBaseName(fileName: string | null): string {
  if (fileName === null) return UNNAMED_DOCUMENT;
  return fileName.endsWith(".md") ? fileName.slice(0, -3) : fileName;
}

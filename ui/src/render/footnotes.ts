// Footnotes: marked-footnote with its default options.
import markedFootnote from "marked-footnote";
import type { MarkedExtension } from "marked";

/** A fresh footnote extension; it keeps per-parse state, so a page sets up exactly one. */
export function footnotes(): MarkedExtension {
  return markedFootnote();
}

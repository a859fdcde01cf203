// The footnotes section's heading, worded in the reader's language (the renderer writes English).

/** Renames the heading of the footnotes section in `root`, if there is one. */
export function nameFootnotes(root: DocumentFragment | Element, label: string): void {
  const heading = root.querySelector("section[data-footnotes] > #footnote-label");
  if (heading) heading.textContent = label;
}

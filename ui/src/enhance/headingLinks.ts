// The link mark of each heading: shown while the pointer is over the heading, a click copies the
// document's path with the heading's fragment ("notes/guide.md#install") for a link to it.
import { writePlainText } from "./clipboard";
import { COPIED_MS } from "./contentControls";
import type { RunContext } from "./enhanceTypes";

/** The class of the mark; the exports leave it out. */
export const HEADING_LINK_CLASS = "heading-link";
const COPIED_CLASS = "copied";

/** The text a heading's mark copies: the document's path and the fragment, or the fragment alone for pasted text. */
export function headingAddress(path: string, id: string): string {
  return `${path}#${id}`;
}

/** Gives every heading with an id under `container` its link mark, labelled in the run's language. */
export function addHeadingLinks(container: Element, path: string, text: RunContext["text"]): void {
  const doc = container.ownerDocument;
  const label = text("copyHeadingLink");
  for (const heading of Array.from(container.querySelectorAll("h1[id], h2[id], h3[id], h4[id], h5[id], h6[id]"))) {
    if (heading.querySelector(`:scope > .${HEADING_LINK_CLASS}`)) continue;
    const button = doc.createElement("button");
    button.type = "button";
    button.className = `${HEADING_LINK_CLASS} no-print`;
    button.title = label;
    button.setAttribute("aria-label", label);
    button.addEventListener("click", (e) => {
      e.stopPropagation();
      writePlainText(headingAddress(path, heading.id));
      button.classList.add(COPIED_CLASS);
      button.title = text("copiedBtn");
      setTimeout(() => {
        button.classList.remove(COPIED_CLASS);
        button.title = label;
      }, COPIED_MS);
    });
    heading.prepend(button);
  }
}

// Printing on paper from the menu and Ctrl+P: the shown article, laid out as the PDF prints it.
import { printArticle } from "../export/actions";
import type { ViewerSession } from "./flows";

/** Opens the print dialog on the reading pane's article; nothing in the source view or without a document. */
export function printDocument(viewer: ViewerSession): Promise<void> {
  return printArticle({
    state: viewer.store.get(),
    article: document.getElementById("qx-content"),
    shell: viewer.deps.shell,
    setStatus: (status) => viewer.store.set({ status }),
  });
}

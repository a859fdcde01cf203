// Rich copy: the live content as HTML, with the Markdown source as its plain-text form.
import { PARTS_WRAP_CLASS, joinTableParts } from "../enhance/tableParts";

/**
 * The HTML put on the clipboard: the content's inner HTML in a bare div, without any stylesheet;
 * a table shown in parts is one table again.
 */
export function richCopyHtml(content: Element): string {
  if (content.querySelector(`.${PARTS_WRAP_CLASS}`) === null) return `<div>${content.innerHTML}</div>`;
  const copy = content.cloneNode(true) as Element;
  joinTableParts(copy);
  return `<div>${copy.innerHTML}</div>`;
}

/** Writes one clipboard item holding "text/html" and "text/plain"; rejects when the clipboard refuses. */
export async function writeRichClipboard(
  clipboard: Pick<Clipboard, "write">,
  html: string,
  text: string,
): Promise<void> {
  const item = new ClipboardItem({
    "text/html": new Blob([html], { type: "text/html" }),
    "text/plain": new Blob([text], { type: "text/plain" }),
  });
  await clipboard.write([item]);
}

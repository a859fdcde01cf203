// The rendered copy buttons and diagram loading lines, worded in the reader's language.
import type { Wording } from "../i18n";
import { COPY_LABEL, LOADING_TEXT } from "../render/code";

/** Words the copy buttons and diagram loading lines of freshly parsed content in `words`' language. */
export function labelControls(root: ParentNode, words: Pick<Wording, "text">): void {
  const copy = words.text("copy");
  const loading = words.text("diagramLoading");
  if (copy !== COPY_LABEL)
    for (const button of Array.from(root.querySelectorAll(".code-copy"))) button.textContent = copy;
  if (loading !== LOADING_TEXT) {
    for (const line of Array.from(root.querySelectorAll(".mermaid-loading"))) line.textContent = loading;
  }
}

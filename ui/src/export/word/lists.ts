// Lists as indented paragraphs with plain-text markers; nested lists follow their item one level deeper.
import type { WordBlock } from "./blocks";
import { framedParagraph, PAGE_FRAME, type BlockFrame } from "./frame";
import { inlineRuns, textRun } from "./inline";

/** Left indent of a list item at `depth` (0 at the top), in twips. */
export function listIndent(depth: number): number {
  return 360 + 360 * depth;
}

/** "N. " in an ordered list (always counting from 1), "• " in an unordered one. */
export function listMarker(ordered: boolean, n: number): string {
  return ordered ? `${n}. ` : "• ";
}

/** "[x] " or "[ ] " for an item with its own check box, else "". */
export function taskPrefix(item: Element): string {
  const box = Array.from(item.children).find(
    (c): c is HTMLInputElement => c instanceof HTMLInputElement && c.type === "checkbox",
  );
  if (!box) return "";
  return box.checked || box.hasAttribute("checked") ? "[x] " : "[ ] ";
}

/** Appends one paragraph per item of `list`, each followed by its nested lists, placed in the frame. */
export function writeList(list: Element, ordered: boolean, depth: number, out: WordBlock[], frame: BlockFrame = PAGE_FRAME): void {
  let n = 0;
  for (const item of Array.from(list.children)) {
    n++;
    const nested = Array.from(item.children).filter((c) => c.tagName === "UL" || c.tagName === "OL");
    const own = item.cloneNode(true);
    if (own instanceof Element) {
      for (const sub of Array.from(own.children)) if (sub.tagName === "UL" || sub.tagName === "OL") sub.remove();
    }
    out.push(
      framedParagraph(frame, {
        children: [textRun(listMarker(ordered, n) + taskPrefix(item), frame.text), ...inlineRuns(own, frame.text)],
        indent: { left: listIndent(depth) },
        spacing: { after: 80 },
      }),
    );
    for (const sub of nested) writeList(sub, sub.tagName === "OL", depth + 1, out, frame);
  }
}

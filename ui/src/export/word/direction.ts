// Which way a block's text runs in Word: right-to-left paragraphs are laid out and aligned from the right.
import { firstLetterDirection } from "../../enhance/direction";

/**
 * True when the element's text reads right to left: its own `dir`, "auto" read from its first
 * letter, else the nearest direction around it; content that no `dir` marks (not shown in the
 * viewer yet) by its own first letter.
 */
export function isRightToLeft(el: Element): boolean {
  for (let at: Element | null = el; at; at = at.parentElement) {
    const dir = at.getAttribute("dir")?.toLowerCase();
    if (dir === "rtl" || dir === "ltr") return dir === "rtl";
    const own = dir === "auto" ? firstLetterDirection(at.textContent ?? "") : null;
    if (own !== null) return own === "rtl";
  }
  return firstLetterDirection(el.textContent ?? "") === "rtl";
}

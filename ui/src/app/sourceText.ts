// The source view's content: the text as numbered lines, grouped in parts so that a line's
// element is found at once.
import { escapeHtml } from "../render/escape";
import { LINE_ATTR } from "../render/rules/sourceLines";

/** Lines per part of the source view. */
export const SOURCE_PART_LINES = 400;

/** The class of a part of the source view, and of one line in it. */
export const SOURCE_PART_CLASS = "src-part";
export const SOURCE_LINE_CLASS = "src-line";

/**
 * The lines of `text`, each ending with its line break but the last: a final line break starts
 * no line of its own, and an empty text is one empty line.
 */
export function sourceLines(text: string): string[] {
  const lines = text.split("\n");
  if (lines.length > 1 && lines.at(-1) === "") lines.pop();
  return lines.map((line, i) => (i < lines.length - 1 || text.endsWith("\n") ? `${line}\n` : line));
}

/**
 * The HTML of the source view of `text`: parts of SOURCE_PART_LINES lines, each line an element
 * carrying its 1-based number (the style sheet shows it); its text content is `text` itself.
 */
export function sourceViewHtml(text: string): string {
  const lines = sourceLines(escapeHtml(text));
  const parts: string[] = [];
  for (let from = 0; from < lines.length; from += SOURCE_PART_LINES) {
    let html = `<span class="${SOURCE_PART_CLASS}">`;
    const to = Math.min(from + SOURCE_PART_LINES, lines.length);
    for (let i = from; i < to; i++)
      html += `<span class="${SOURCE_LINE_CLASS}" ${LINE_ATTR}="${i + 1}">${lines[i]}</span>`;
    parts.push(`${html}</span>`);
  }
  return parts.join("");
}

/** Fills the source view `view` with `text`, its gutter as wide as the last line's number. */
export function fillSourceView(view: HTMLElement, text: string): void {
  view.innerHTML = sourceViewHtml(text);
  const digits = String(Math.max(1, view.getElementsByClassName(SOURCE_LINE_CLASS).length)).length;
  view.style.setProperty("--gutter", `${digits + 1}ch`);
}

/** The number of lines the source view shows. */
export function sourceLineCount(view: Element): number {
  const parts = view.children;
  const last = parts[parts.length - 1];
  return last ? (parts.length - 1) * SOURCE_PART_LINES + last.children.length : 0;
}

/** The element of 1-based `line` in the source view, or null. */
export function sourceLineElement(view: Element, line: number): HTMLElement | null {
  if (!Number.isInteger(line) || line < 1) return null;
  const part = view.children[Math.floor((line - 1) / SOURCE_PART_LINES)];
  const el = part?.children[(line - 1) % SOURCE_PART_LINES];
  return el instanceof HTMLElement ? el : null;
}

// Enhancement steps 3 to 5: code copy buttons, table wrappers with their copy button, read-only check boxes.
import { writePlainText } from "./clipboard";
import type { RunContext } from "./enhanceTypes";
import { PARTS_WRAP_CLASS, PART_BOX_CLASS, followingParts } from "./tableParts";

/** How long a copy button shows the "copied" label. */
export const COPIED_MS = 1500;

type Text = RunContext["text"];

// The label goes back after its own timer; a second click does not cancel the first one's.
function flashCopied(button: HTMLElement, text: Text, back: "copy" | "copyTable"): void {
  button.textContent = text("copiedBtn");
  setTimeout(() => {
    button.textContent = text(back);
  }, COPIED_MS);
}

/** Gives every `code-copy` button its click: the code's plain text to the clipboard. */
export function armCodeCopy(container: Element, text: Text): void {
  for (const button of Array.from(container.querySelectorAll<HTMLElement>(".code-copy"))) {
    button.addEventListener("click", () => {
      const code = button.closest(".code-block")?.querySelector("code");
      writePlainText(code?.textContent ?? "");
      flashCopied(button, text, "copy");
    });
  }
}

function cellText(cell: Element): string {
  return (cell.textContent ?? "").replace(/[\t\n\r]/g, " ").trim();
}

/**
 * The table (or the wrapper of a table in parts) as tab-separated text: one line per `tr`
 * (nested tables' rows too), cells by tabs.
 */
export function tableCopyText(table: Element): string {
  return Array.from(table.querySelectorAll("tr"), (row) =>
    Array.from(row.children)
      .filter((cell) => cell.localName === "th" || cell.localName === "td")
      .map(cellText)
      .join("\t"),
  ).join("\n");
}

/**
 * Wraps every table not wrapped yet in a `table-wrap` with a copy button in front of it; a table
 * in parts goes into one wrapper with all its parts, and its button copies every part.
 */
export function wrapTables(container: Element, text: Text): void {
  const doc = container.ownerDocument;
  for (const table of Array.from(container.querySelectorAll("table"))) {
    const parent = table.parentElement;
    if (parent === null || parent.classList.contains("table-wrap") || parent.classList.contains(PART_BOX_CLASS))
      continue;
    const boxes = followingParts(table);
    const wrap = doc.createElement("div");
    wrap.className = "table-wrap";
    const button = doc.createElement("button");
    button.className = "tbl-copy no-print";
    button.textContent = text("copyTable");
    button.addEventListener("click", () => {
      writePlainText(tableCopyText(wrap));
      flashCopied(button, text, "copyTable");
    });
    table.replaceWith(wrap);
    wrap.append(button, table, ...boxes);
    if (boxes.length > 0) wrap.classList.add(PARTS_WRAP_CLASS);
  }
}

/** Disables every check box, so task-list items can be neither ticked nor cleared. */
export function freezeCheckboxes(container: Element): void {
  for (const input of Array.from(container.querySelectorAll("input"))) {
    if (input.type === "checkbox") input.disabled = true;
  }
}

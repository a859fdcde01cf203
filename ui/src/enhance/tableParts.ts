// Long tables in parts, on the page: each part boxed, the parts lined up as one table, shown a
// few at a time, and joined back for the exports.
import { TABLE_PART_CLASS } from "../render/tableParts";
import { nearestToScreen } from "./nearScreen";

/** The class of the box round each later part, which lets a part away from the screen skip layout. */
export const PART_BOX_CLASS = "table-part-box";
/** The class of a table wrapper holding a table in parts. */
export const PARTS_WRAP_CLASS = "table-parts";
// The class of the columns the page gives every part, so they line up.
const PART_COLUMNS_CLASS = "table-part-columns";
// On a part's box while its table waits, hidden, to be shown.
const WAITING_ATTR = "data-waiting";

// What a body row is taken to be high, in em, until the head part is measured: a line of text
// and the cells' padding.
const ROW_EM = 2.7;

// The work done on showing parts before a frame is painted, in ms.
const SHOW_MS = 40;

function isPartTable(el: Element | null): boolean {
  return el !== null && el.localName === "table" && el.classList.contains(TABLE_PART_CLASS);
}

function isPartBox(el: Element | null): el is HTMLElement {
  return el !== null && el.classList.contains(PART_BOX_CLASS) && isPartTable(el.firstElementChild);
}

function partOf(box: HTMLElement): HTMLTableElement {
  return box.firstElementChild as HTMLTableElement;
}

function dropEmptyStyle(el: Element): void {
  if (el.getAttribute("style") === "") el.removeAttribute("style");
}

// The height the box stands in with while skipped (until it has been laid out once), and while
// its table waits.
function standInHeight(box: HTMLElement, rowEm: number): void {
  const height = `${((partOf(box).tBodies[0]?.rows.length ?? 0) * rowEm).toFixed(2)}em`;
  box.style.setProperty("contain-intrinsic-block-size", `auto ${height}`);
  if (box.hasAttribute(WAITING_ATTR)) box.style.height = height;
}

/**
 * Puts every later part of a table under `root` in a box of its own (a part is a whole table,
 * since layout can only be skipped for a box outside table boxes). Its table waits hidden, so
 * that putting thousands of rows into the page costs nothing until they are shown; the box
 * stands in with the rows' height.
 */
export function boxTableParts(root: ParentNode): void {
  for (const table of Array.from(root.querySelectorAll<HTMLTableElement>(`table.${TABLE_PART_CLASS}`))) {
    if (table.parentElement?.classList.contains(PART_BOX_CLASS)) continue;
    const box = table.ownerDocument.createElement("div");
    box.className = PART_BOX_CLASS;
    box.setAttribute(WAITING_ATTR, "");
    table.hidden = true;
    table.replaceWith(box);
    box.append(table);
    standInHeight(box, ROW_EM);
  }
}

function showPart(box: HTMLElement): void {
  box.removeAttribute(WAITING_ATTR);
  box.style.removeProperty("height");
  partOf(box).hidden = false;
}

function waitingParts(root: ParentNode): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(`.${PART_BOX_CLASS}[${WAITING_ATTR}]`));
}

/** Shows the waiting part that holds `el`, if there is one: the reader's place is kept on it. */
export function showPartOf(el: Element): void {
  const box = el.closest(`.${PART_BOX_CLASS}[${WAITING_ATTR}]`);
  if (box instanceof HTMLElement) showPart(box);
}

/** Shows every waiting part under `root` at once: for short content that is never enhanced. */
export function showTableParts(root: ParentNode): void {
  for (const box of waitingParts(root)) showPart(box);
}

/** The boxed parts that follow `head`, the first part of a table, in order; empty for a table in one piece. */
export function followingParts(head: Element): HTMLElement[] {
  const boxes: HTMLElement[] = [];
  for (let next = head.nextElementSibling; isPartBox(next); next = next.nextElementSibling) boxes.push(next);
  return boxes;
}

interface Columns {
  /** Column widths in em of the table's font. */
  widths: number[];
  /** The table's width, and the height of one body row, in em. */
  width: number;
  rowHeight: number;
}

// The head part's columns as the browser lays it out on its own; null when it is not laid out.
function measureColumns(head: HTMLTableElement): Columns | null {
  const cells = Array.from(head.rows[0]?.cells ?? []);
  const body = head.tBodies[0];
  const em = parseFloat(head.ownerDocument.defaultView?.getComputedStyle(head).fontSize ?? "");
  if (cells.length === 0 || !body || body.rows.length === 0 || !(em > 0)) return null;
  // Its natural width, not stretched to the wrapper's: the wrapper stretches all parts alike.
  head.style.minWidth = "0";
  const widths = cells.map((cell) => cell.getBoundingClientRect().width / em);
  const width = head.getBoundingClientRect().width / em;
  const rowHeight = body.getBoundingClientRect().height / body.rows.length / em;
  head.style.removeProperty("min-width");
  dropEmptyStyle(head);
  return widths.every((w) => w > 0) ? { widths, width, rowHeight } : null;
}

function columnGroup(doc: Document, widths: number[]): HTMLTableColElement {
  const group = doc.createElement("colgroup");
  group.className = PART_COLUMNS_CLASS;
  for (const width of widths) {
    const col = doc.createElement("col");
    col.style.width = `${width.toFixed(4)}em`;
    group.append(col);
  }
  return group;
}

/**
 * Lines up the parts of a table, the head table and the boxes of the later parts that follow it:
 * every part gets the head part's column widths, measured once, and a fixed layout, so the
 * columns agree without laying out every row; a skipped part stands in with the head's row
 * height. Parts keep their own layout when the head is not laid out (a hidden pane).
 */
function lineUpParts(head: HTMLTableElement, boxes: readonly HTMLElement[]): void {
  const parts = [head, ...boxes.map(partOf)];
  // One direction for the whole table: a later part's own first letter does not turn it round.
  for (const part of parts.slice(1)) {
    if (head.hasAttribute("dir")) part.setAttribute("dir", head.getAttribute("dir")!);
    else part.removeAttribute("dir");
  }
  const columns = measureColumns(head);
  if (columns === null) return;
  // Sizes on the parts themselves: a custom property on the wrapper would reach every cell.
  const width = `${columns.width.toFixed(4)}em`;
  for (const part of parts) {
    part.prepend(columnGroup(head.ownerDocument, columns.widths));
    part.style.tableLayout = "fixed";
    part.style.width = width;
  }
  for (const box of boxes) {
    box.style.width = width;
    standInHeight(box, columns.rowHeight);
  }
}

/** How showing parts in steps is paced, and when it stops. */
export interface ShowPace {
  isCurrent(): boolean;
  /** Resolves once a frame has been painted. */
  nextFrame(): Promise<void>;
}

/**
 * Lines up the parts of every wrapped table in parts under `root`, in the page, once a frame has
 * laid the page out; then shows the waiting parts, the one nearest the screen first and then
 * outwards, a frame painted after each batch. The engine styles a shown part in the next frame,
 * so the batch grows or shrinks to what takes about SHOW_MS a frame. Resolves true once all are
 * shown, false when `pace.isCurrent()` turned false first.
 */
export async function revealTableParts(root: ParentNode, pace: ShowPace): Promise<boolean> {
  const boxes = waitingParts(root);
  const heads = Array.from(
    root.querySelectorAll<HTMLTableElement>(`.${PARTS_WRAP_CLASS} > table:not(.${TABLE_PART_CLASS})`),
  );
  if (boxes.length === 0 && heads.length === 0) return true;
  // Measured after a frame: measuring before it would lay the whole page out in the same task.
  await pace.nextFrame();
  if (!pace.isCurrent()) return false;
  for (const head of heads) lineUpParts(head, followingParts(head));
  const nearest = nearestToScreen(boxes);
  const at = nearest === undefined ? 0 : boxes.indexOf(nearest as HTMLElement);
  const order = boxes.map((_, i) => i).sort((a, b) => Math.abs(a - at) - Math.abs(b - at) || a - b);
  let batch = 1;
  for (let done = 0; done < order.length;) {
    const start = performance.now();
    for (const i of order.slice(done, done + batch)) showPart(boxes[i]!);
    done += batch;
    await pace.nextFrame();
    if (!pace.isCurrent()) return false;
    const took = Math.max(1, performance.now() - start);
    batch = Math.max(1, Math.min(2 * batch, Math.round((batch * SHOW_MS) / took)));
  }
  return true;
}

/**
 * Makes every table in parts under `root` (a copy of the content, for an export) one table again:
 * the later parts' rows go into the head's body; the page's boxes, columns and sizes go.
 */
export function joinTableParts(root: ParentNode): void {
  for (const group of Array.from(root.querySelectorAll(`colgroup.${PART_COLUMNS_CLASS}`))) group.remove();
  for (const wrap of Array.from(root.querySelectorAll(`.${PARTS_WRAP_CLASS}`))) wrap.classList.remove(PARTS_WRAP_CLASS);
  for (const table of Array.from(root.querySelectorAll<HTMLTableElement>("table"))) {
    if (isPartTable(table) || table.parentElement?.classList.contains(PART_BOX_CLASS)) continue;
    const boxes = followingParts(table);
    const body = table.tBodies[0];
    if (boxes.length === 0 || !body) continue;
    for (const box of boxes) {
      for (const rows of Array.from(partOf(box).tBodies)) body.append(...Array.from(rows.rows));
      box.remove();
    }
    for (const name of ["table-layout", "width"]) table.style.removeProperty(name);
    dropEmptyStyle(table);
  }
}

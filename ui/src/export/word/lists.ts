// Lists as Word lists: bulleted and numbered paragraphs of the document's numbering, one level
// deeper for each nested list, each list numbered from its own start; an item's other blocks
// (paragraphs, headings, code, tables) follow it at its text's indent.
import {
  AlignmentType,
  HeadingLevel,
  LevelFormat,
  type ILevelsOptions,
  type NumberingDefinition,
  type ParagraphChild,
} from "docx";
import type { WordBlock } from "./blocks";
import { isRightToLeft } from "./direction";
import { framedParagraph, type BlockFrame } from "./frame";
import { textRun, type RunFormat } from "./inline";

/** Word has nine list levels; deeper lists stay on the last. */
export const LIST_LEVELS = 9;
/** How far an item's marker hangs left of its text, in twips. */
export const MARKER_HANG = 360;

/** Left indent of a list item's text at `depth` (0 at the top), in twips. */
export function listIndent(depth: number): number {
  return 720 + 360 * depth;
}

const BULLETS = ["•", "◦", "▪"];
const HEADINGS = new Set(["H1", "H2", "H3", "H4", "H5", "H6"]);
const HEADING_LEVELS = [
  HeadingLevel.HEADING_1,
  HeadingLevel.HEADING_2,
  HeadingLevel.HEADING_3,
  HeadingLevel.HEADING_4,
  HeadingLevel.HEADING_5,
  HeadingLevel.HEADING_6,
];
// What starts a new block inside an item; everything else is inline content.
const BLOCK_TAGS = new Set([
  "P",
  ...HEADINGS,
  "UL",
  "OL",
  "PRE",
  "BLOCKQUOTE",
  "TABLE",
  "DIV",
  "HR",
  "SECTION",
  "DETAILS",
  "FIGURE",
]);

function levels(level: (n: number) => Omit<ILevelsOptions, "level" | "alignment" | "style">): ILevelsOptions[] {
  return Array.from({ length: LIST_LEVELS }, (_, n) => ({
    level: n,
    alignment: AlignmentType.LEFT,
    style: { paragraph: { indent: { left: listIndent(n), hanging: MARKER_HANG } } },
    ...level(n),
  }));
}

/** The numbering of bulleted lists: •, ◦, ▪ by level. */
export const BULLET_LIST: NumberingDefinition = {
  reference: "qx-bullets",
  levels: levels((n) => ({ format: LevelFormat.BULLET, text: BULLETS[n % BULLETS.length] })),
};

/** The numbering of ordered lists that count from `start`: "1.", "2." … on every level. */
export function numberedList(start: number): NumberingDefinition {
  return {
    reference: `qx-numbers-${start}`,
    levels: levels((n) => ({ format: LevelFormat.DECIMAL, text: `%${n + 1}.`, start })),
  };
}

/**
 * "☑" or "☐" for an item with its own check box (directly or in its first paragraph), else "";
 * the space after the box is the item's own.
 */
export function taskPrefix(item: Element): string {
  const box = item.querySelector(":scope > input[type=checkbox], :scope > p:first-child > input[type=checkbox]");
  if (!box) return "";
  return box.hasAttribute("checked") || (box instanceof HTMLInputElement && box.checked) ? "☑" : "☐";
}

/** The start number of an ordered list (1 unless its `start` says a whole number). */
export function listStart(list: Element): number {
  const written = list.getAttribute("start");
  const start = written === null ? NaN : Number(written);
  return Number.isInteger(start) && start >= 0 ? start : 1;
}

/** What a list is written into, and the conversion it hands its items' other blocks to. */
export interface ListTarget {
  out: WordBlock[];
  frame: BlockFrame;
  /** A new list's instance number: each list counts on its own. */
  nextInstance(): number;
  /** The inline runs of a node. */
  runs(node: Node, format: RunFormat): ParagraphChild[];
  /** Converts a block of an item, placed in `frame`. */
  block(el: Element, frame: BlockFrame): Promise<void>;
}

type ItemPart = Node[] | Element;

// An item's content: runs of inline nodes, and the block elements between them.
function itemParts(item: Element): ItemPart[] {
  const parts: ItemPart[] = [];
  for (const node of Array.from(item.childNodes)) {
    if (node instanceof Element && BLOCK_TAGS.has(node.tagName)) parts.push(node);
    else if (Array.isArray(parts.at(-1))) (parts.at(-1) as Node[]).push(node);
    else parts.push([node]);
  }
  return parts.filter((p) => !Array.isArray(p) || p.some((n) => (n.textContent ?? "").trim() !== ""));
}

// The nodes of an inline part in a holder of their own, without the line breaks around them.
function inlineHolder(item: Element, nodes: Node[]): Element {
  const span = item.ownerDocument.createElement("span");
  for (const node of nodes) span.append(node.cloneNode(true));
  const [first, last] = [span.firstChild, span.lastChild];
  if (first?.nodeType === Node.TEXT_NODE) first.textContent = (first.textContent ?? "").trimStart();
  if (last?.nodeType === Node.TEXT_NODE) last.textContent = (last.textContent ?? "").trimEnd();
  return span;
}

interface ListPlace {
  list: Element;
  depth: number;
  numbering: { reference: NumberingDefinition; level: number; instance: number };
}

async function writeItem(item: Element, place: ListPlace, to: ListTarget): Promise<void> {
  const { depth } = place;
  const task = taskPrefix(item);
  const itemFrame: BlockFrame = { ...to.frame, indent: to.frame.indent + listIndent(depth) };
  let marked = false;
  // The item's first paragraph carries its marker (a task box instead of a bullet).
  const lead = (content: Element, heading?: string) => {
    const rtl = isRightToLeft(content);
    const format = { ...to.frame.text, rtl: rtl || undefined };
    const children = [...(task && !marked ? [textRun(task, format)] : []), ...to.runs(content, format)];
    to.out.push(
      framedParagraph(to.frame, {
        children,
        ...(marked || task ? {} : { numbering: place.numbering }),
        indent: { left: listIndent(depth), ...(marked ? {} : { hanging: MARKER_HANG }) },
        spacing: { after: 80 },
        bidirectional: rtl || undefined,
        ...(heading ? { heading: HEADING_LEVELS[Number(heading.slice(1)) - 1] } : {}),
      }),
    );
    marked = true;
  };
  for (const part of itemParts(item)) {
    if (Array.isArray(part)) lead(inlineHolder(item, part));
    else if (part.tagName === "UL" || part.tagName === "OL") {
      if (!marked) lead(inlineHolder(item, []));
      await writeList(part, depth + 1, to);
    } else if (!marked && (part.tagName === "P" || HEADINGS.has(part.tagName))) {
      lead(part, HEADINGS.has(part.tagName) ? part.tagName : undefined);
    } else {
      if (!marked) lead(inlineHolder(item, []));
      await to.block(part, itemFrame);
    }
  }
  if (!marked) lead(inlineHolder(item, []));
}

/** Writes `list` (ul or ol) at `depth` as one Word list, its nested lists one level deeper. */
export async function writeList(list: Element, depth: number, to: ListTarget): Promise<void> {
  const reference = list.tagName === "OL" ? numberedList(listStart(list)) : BULLET_LIST;
  const place: ListPlace = {
    list,
    depth,
    numbering: { reference, level: Math.min(depth, LIST_LEVELS - 1), instance: to.nextInstance() },
  };
  for (const item of Array.from(list.children)) {
    if (item.tagName === "LI") await writeItem(item, place, to);
    else await to.block(item, { ...to.frame, indent: to.frame.indent + listIndent(depth) });
  }
}

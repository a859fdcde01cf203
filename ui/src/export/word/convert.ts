// One block of the content to Word: a table of rules, tried in order; the first that takes the
// element writes it.
import { BorderStyle, HeadingLevel, type IParagraphOptions } from "docx";
import { codeBox, dataTable, spacerParagraph, type WordBlock } from "./blocks";
import { imageParagraph, isDisplayFormula, type ElementImage } from "./capture";
import { displayFormula } from "./formula";
import { LEFT_RULE, PAGE_FRAME, calloutFrame, framed, framedParagraph, quoteFrame, type BlockFrame } from "./frame";
import { isRightToLeft } from "./direction";
import { inlineRuns, textRun, type RunFormat } from "./inline";
import { writeList } from "./lists";
import { pictureParagraph, type PictureData } from "./picture";
import { NO_REFS, isFootnoteSection, type WordRefs } from "./references";
import { PARTS_WRAP_CLASS } from "../../enhance/tableParts";

/** What the conversion needs from the page: pictures of formulas and diagrams, and image bytes. */
export interface WordConversionDeps {
  capture(el: Element): Promise<ElementImage>;
  loadPicture(img: HTMLImageElement): Promise<PictureData>;
}

type Heading = (typeof HeadingLevel)[keyof typeof HeadingLevel];

const HEADINGS = new Map<string, Heading>([
  ["H1", HeadingLevel.HEADING_1],
  ["H2", HeadingLevel.HEADING_2],
  ["H3", HeadingLevel.HEADING_3],
  ["H4", HeadingLevel.HEADING_4],
  ["H5", HeadingLevel.HEADING_5],
  ["H6", HeadingLevel.HEADING_6],
]);

function hasClass(el: Element, ...names: string[]): boolean {
  return names.some((n) => el.classList.contains(n));
}

// For formulas and diagrams: a picture of the element, or null so the later rules write it.
async function tryCapture(el: Element, deps: WordConversionDeps, frame: BlockFrame): Promise<WordBlock | null> {
  try {
    return imageParagraph(await deps.capture(el), frame);
  } catch (e) {
    console.warn("[QUEX] Word export: capture failed, writing the element as text", e);
    return null;
  }
}

// The picture of an image with its alt text, or nothing when the image can't be had.
async function pictureBlock(img: HTMLImageElement, to: BlockTarget): Promise<void> {
  try {
    to.out.push(pictureParagraph(await to.ctx.deps.loadPicture(img), to.frame, img.getAttribute("alt") ?? ""));
  } catch (e) {
    console.warn("[QUEX] Word export: leaving out an image", e);
  }
}

function isImage(el: Element): el is HTMLImageElement {
  return el.tagName === "IMG";
}

// A callout: a bold title with the quote rule, then the body block by block, indented.
async function calloutBlocks(el: Element, to: BlockTarget): Promise<void> {
  const title = el.querySelector(".callout-title");
  if (title) {
    const rtl = isRightToLeft(title);
    to.out.push(
      framedParagraph(to.frame, {
        children: [textRun(title.textContent ?? "", { bold: true, rtl: rtl || undefined })],
        border: LEFT_RULE,
        spacing: { before: 120, after: 40 },
        bidirectional: rtl || undefined,
      }),
    );
  }
  const body = { ...to, frame: calloutFrame(to.frame) };
  for (const child of Array.from(el.children)) {
    if (child !== title) await convertBlock(child, body);
  }
}

/** The elements pictured as diagrams: diagrams, and any div that holds an svg directly. */
export function isDiagram(el: Element): boolean {
  if (hasClass(el, "mermaid-block")) return true;
  return el.tagName === "DIV" && Array.from(el.children).some((c) => c.tagName.toLowerCase() === "svg");
}

/** What one conversion shares across its blocks: the page's services, link targets and notes, list count. */
export interface WordContext {
  deps: WordConversionDeps;
  refs: WordRefs;
  /** Lists written so far: each new list is numbered on its own. */
  lists: number;
}

/** A conversion's context without link targets or notes. */
export function wordContext(deps: WordConversionDeps, refs: WordRefs = NO_REFS): WordContext {
  return { deps, refs, lists: 0 };
}

/** Where one element's Word blocks go: the output, the quotes' frame, and the conversion's context. */
export interface BlockTarget {
  out: WordBlock[];
  frame: BlockFrame;
  ctx: WordContext;
}

/**
 * One rule of the conversion: the elements it takes, and how it writes one. A rule that finds it
 * cannot write the element after all (a formula or diagram that could not be pictured) returns
 * false, and the later rules try.
 */
interface BlockRule {
  name: string;
  takes(el: Element): boolean;
  write(el: Element, to: BlockTarget): Promise<boolean | void> | boolean | void;
}

function paragraphIn(to: BlockTarget, options: Parameters<typeof framed>[1]): void {
  to.out.push(framedParagraph(to.frame, options));
}

// The runs of an element's inline content in the frame's format (and `own` on top), with the conversion's refs.
function runsIn(to: BlockTarget, node: Node, own: RunFormat = {}) {
  return inlineRuns(node, { ...to.frame.text, ...own }, to.ctx.refs);
}

// A paragraph of an element's inline content, laid out right to left when its text reads so.
function textParagraph(el: Element, to: BlockTarget, options: IParagraphOptions): void {
  const rtl = isRightToLeft(el) || undefined;
  paragraphIn(to, { ...options, children: runsIn(to, el, { rtl }), bidirectional: rtl });
}

async function pictured(el: Element, to: BlockTarget): Promise<boolean> {
  const picture = await tryCapture(el, to.ctx.deps, to.frame);
  if (picture) to.out.push(picture);
  return picture !== null;
}

const BLOCK_RULES: readonly BlockRule[] = [
  {
    name: "buttons (copy buttons and any other) are left out",
    takes: (el) => hasClass(el, "code-copy", "tbl-copy") || el.tagName === "BUTTON",
    write: () => true,
  },
  {
    name: "the footnotes section, when its notes went to Word as footnotes",
    takes: isFootnoteSection,
    write: (_el, to) => to.ctx.refs.notesAsFootnotes,
  },
  {
    name: "a display formula: a Word equation, else a picture",
    takes: isDisplayFormula,
    write: (el, to) => {
      const equation = displayFormula(el, framed(to.frame, {}));
      if (!equation) return pictured(el, to);
      to.out.push(equation);
      return true;
    },
  },
  { name: "a diagram: a picture", takes: isDiagram, write: pictured },
  {
    name: "a heading",
    takes: (el) => HEADINGS.has(el.tagName),
    write: (el, to) => {
      const rtl = isRightToLeft(el) || undefined;
      paragraphIn(to, {
        children: inlineRuns(el, { rtl }, to.ctx.refs),
        heading: HEADINGS.get(el.tagName),
        spacing: { before: 200, after: 100 },
        bidirectional: rtl,
      });
    },
  },
  {
    name: "a paragraph with images: its text first, then each image as a picture",
    takes: (el) => el.tagName === "P" && el.querySelector("img") !== null,
    write: async (el, to) => {
      const images = Array.from(el.querySelectorAll("img"));
      const text = el.cloneNode(true);
      if (text instanceof Element) for (const img of Array.from(text.querySelectorAll("img"))) img.remove();
      if (text instanceof Element && (text.textContent ?? "").trim() !== "")
        textParagraph(text, to, { spacing: { after: 60 } });
      for (const img of images) await pictureBlock(img, to);
    },
  },
  {
    name: "a paragraph",
    takes: (el) => el.tagName === "P",
    write: (el, to) => textParagraph(el, to, { spacing: { after: 120 } }),
  },
  {
    name: "code",
    takes: (el) => el.tagName === "PRE",
    write: (el, to) => {
      to.out.push(codeBox(el.textContent ?? "", to.frame), spacerParagraph(to.frame));
    },
  },
  {
    name: "a quote: its blocks by these same rules, one quote level further in",
    takes: (el) => el.tagName === "BLOCKQUOTE",
    write: async (el, to) => {
      const inner = { ...to, frame: quoteFrame(to.frame) };
      if (el.children.length === 0) return convertBlock(leafCopy(el), inner);
      for (const child of Array.from(el.children)) await convertBlock(child, inner);
    },
  },
  {
    name: "a rule",
    takes: (el) => el.tagName === "HR",
    write: (_el, to) =>
      paragraphIn(to, {
        border: { bottom: { style: BorderStyle.SINGLE, size: 6, color: "D0D7DE" } },
        spacing: { after: 200 },
      }),
  },
  {
    name: "a list",
    takes: (el) => el.tagName === "UL" || el.tagName === "OL",
    write: (el, to) =>
      writeList(el, 0, {
        out: to.out,
        frame: to.frame,
        nextInstance: () => ++to.ctx.lists,
        runs: (node, format) => inlineRuns(node, format, to.ctx.refs),
        block: (child, frame) => convertBlock(child, { ...to, frame }),
      }),
  },
  {
    name: "a table, or a long table's parts as one table",
    takes: (el) => el.tagName === "TABLE" || hasClass(el, PARTS_WRAP_CLASS),
    write: (el, to) => {
      const table = dataTable(el, to.frame, (cell, format) => inlineRuns(cell, format, to.ctx.refs));
      if (table) to.out.push(table);
      to.out.push(spacerParagraph(to.frame));
    },
  },
  { name: "an image: a picture", takes: isImage, write: (el, to) => pictureBlock(el as HTMLImageElement, to) },
  { name: "a callout", takes: (el) => hasClass(el, "callout"), write: calloutBlocks },
  {
    name: "a container: its child elements in order; loose text directly inside is not written",
    takes: (el) => el.children.length > 0,
    write: async (el, to) => {
      for (const child of Array.from(el.children)) await convertBlock(child, to);
    },
  },
  {
    name: "a leaf with text",
    takes: (el) => (el.textContent ?? "").trim() !== "",
    write: (el, to) => textParagraph(el, to, { spacing: { after: 120 } }),
  },
];

/** A target writing onto the page (no quote around) into `out`. */
export function pageTarget(out: WordBlock[], ctx: WordContext): BlockTarget {
  return { out, frame: PAGE_FRAME, ctx };
}

/** Appends the Word blocks of one content element to the target's output, placed in its frame. */
export async function convertBlock(el: Element, to: BlockTarget): Promise<void> {
  for (const rule of BLOCK_RULES) {
    if (rule.takes(el) && (await rule.write(el, to)) !== false) return;
  }
}

// A quote holding only text is written as a paragraph of that text.
function leafCopy(quote: Element): Element {
  const p = quote.ownerDocument.createElement("p");
  p.textContent = quote.textContent;
  return p;
}

// One block of the content to Word: a table of rules, tried in order; the first that takes the
// element writes it.
import { BorderStyle, HeadingLevel } from "docx";
import { codeBox, dataTable, spacerParagraph, type WordBlock } from "./blocks";
import { imageParagraph, isDisplayFormula, type ElementImage } from "./capture";
import { displayFormula } from "./formula";
import { LEFT_RULE, PAGE_FRAME, calloutFrame, framed, framedParagraph, quoteFrame, type BlockFrame } from "./frame";
import { inlineRuns, textRun } from "./inline";
import { writeList } from "./lists";
import { pictureParagraph, type PictureData } from "./picture";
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

// The picture of an image, or nothing when the image can't be had.
async function pictureBlock(img: HTMLImageElement, deps: WordConversionDeps, out: WordBlock[], frame: BlockFrame): Promise<void> {
  try {
    out.push(pictureParagraph(await deps.loadPicture(img), frame));
  } catch (e) {
    console.warn("[QUEX] Word export: leaving out an image", e);
  }
}

function isImage(el: Element): el is HTMLImageElement {
  return el.tagName === "IMG";
}

// A callout: a bold title with the quote rule, then the body block by block, indented.
async function calloutBlocks(el: Element, out: WordBlock[], deps: WordConversionDeps, frame: BlockFrame): Promise<void> {
  const title = el.querySelector(".callout-title");
  if (title) {
    out.push(
      framedParagraph(frame, {
        children: [textRun(title.textContent ?? "", { bold: true })],
        border: LEFT_RULE,
        spacing: { before: 120, after: 40 },
      }),
    );
  }
  const body = calloutFrame(frame);
  for (const child of Array.from(el.children)) {
    if (child !== title) await convertBlock(child, out, deps, body);
  }
}

/** The elements pictured as diagrams: diagrams, and any div that holds an svg directly. */
export function isDiagram(el: Element): boolean {
  if (hasClass(el, "mermaid-block")) return true;
  return el.tagName === "DIV" && Array.from(el.children).some((c) => c.tagName.toLowerCase() === "svg");
}

/** Where one element's Word blocks go: the output, the page's services and the quotes' frame. */
interface BlockTarget {
  out: WordBlock[];
  deps: WordConversionDeps;
  frame: BlockFrame;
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

async function pictured(el: Element, to: BlockTarget): Promise<boolean> {
  const picture = await tryCapture(el, to.deps, to.frame);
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
    write: (el, to) => paragraphIn(to, { children: inlineRuns(el), heading: HEADINGS.get(el.tagName), spacing: { before: 200, after: 100 } }),
  },
  {
    name: "a paragraph with images: its text first, then each image as a picture",
    takes: (el) => el.tagName === "P" && el.querySelector("img") !== null,
    write: async (el, to) => {
      const images = Array.from(el.querySelectorAll("img"));
      const text = el.cloneNode(true);
      if (text instanceof Element) for (const img of Array.from(text.querySelectorAll("img"))) img.remove();
      if ((text.textContent ?? "").trim() !== "") {
        paragraphIn(to, { children: inlineRuns(text, to.frame.text), spacing: { after: 60 } });
      }
      for (const img of images) await pictureBlock(img, to.deps, to.out, to.frame);
    },
  },
  {
    name: "a paragraph",
    takes: (el) => el.tagName === "P",
    write: (el, to) => paragraphIn(to, { children: inlineRuns(el, to.frame.text), spacing: { after: 120 } }),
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
      const inner = quoteFrame(to.frame);
      if (el.children.length === 0) return convertBlock(leafCopy(el), to.out, to.deps, inner);
      for (const child of Array.from(el.children)) await convertBlock(child, to.out, to.deps, inner);
    },
  },
  {
    name: "a rule",
    takes: (el) => el.tagName === "HR",
    write: (_el, to) =>
      paragraphIn(to, { border: { bottom: { style: BorderStyle.SINGLE, size: 6, color: "D0D7DE" } }, spacing: { after: 200 } }),
  },
  {
    name: "a list",
    takes: (el) => el.tagName === "UL" || el.tagName === "OL",
    write: (el, to) => writeList(el, el.tagName === "OL", 0, to.out, to.frame),
  },
  {
    name: "a table, or a long table's parts as one table",
    takes: (el) => el.tagName === "TABLE" || hasClass(el, PARTS_WRAP_CLASS),
    write: (el, to) => {
      const table = dataTable(el, to.frame);
      if (table) to.out.push(table);
      to.out.push(spacerParagraph(to.frame));
    },
  },
  { name: "an image: a picture", takes: isImage, write: (el, to) => pictureBlock(el as HTMLImageElement, to.deps, to.out, to.frame) },
  { name: "a callout", takes: (el) => hasClass(el, "callout"), write: (el, to) => calloutBlocks(el, to.out, to.deps, to.frame) },
  {
    name: "a container: its child elements in order; loose text directly inside is not written",
    takes: (el) => el.children.length > 0,
    write: async (el, to) => {
      for (const child of Array.from(el.children)) await convertBlock(child, to.out, to.deps, to.frame);
    },
  },
  {
    name: "a leaf with text",
    takes: (el) => (el.textContent ?? "").trim() !== "",
    write: (el, to) => paragraphIn(to, { children: inlineRuns(el, to.frame.text), spacing: { after: 120 } }),
  },
];

/** Appends the Word blocks of one content element to `out`, placed in the frame of the quotes around it. */
export async function convertBlock(
  el: Element,
  out: WordBlock[],
  deps: WordConversionDeps,
  frame: BlockFrame = PAGE_FRAME,
): Promise<void> {
  const to: BlockTarget = { out, deps, frame };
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

// One block of the content to Word: fifteen rules, tried in order, the first that applies decides.
import { BorderStyle, HeadingLevel, TextRun } from "docx";
import { codeBox, dataTable, spacerParagraph, type WordBlock } from "./blocks";
import { imageParagraph, isDisplayFormula, type ElementImage } from "./capture";
import { displayFormula } from "./formula";
import { LEFT_RULE, PAGE_FRAME, calloutFrame, framed, framedParagraph, quoteFrame, type BlockFrame } from "./frame";
import { inlineRuns } from "./inline";
import { writeList } from "./lists";
import { pictureParagraph, type PictureData } from "./picture";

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

// Rules 2 and 3: a picture of the element, or null so it falls through to the later rules.
async function tryCapture(el: Element, deps: WordConversionDeps, frame: BlockFrame): Promise<WordBlock | null> {
  try {
    return imageParagraph(await deps.capture(el), frame);
  } catch (e) {
    console.warn("[QUEX] Word export: capture failed, writing the element as text", e);
    return null;
  }
}

// Rule 12: the picture, or nothing when the image can't be had.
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

// Rule 13: a bold title with the quote rule, then the body block by block, indented.
async function calloutBlocks(el: Element, out: WordBlock[], deps: WordConversionDeps, frame: BlockFrame): Promise<void> {
  const title = el.querySelector(".callout-title");
  if (title) {
    out.push(
      framedParagraph(frame, {
        children: [new TextRun({ text: title.textContent ?? "", bold: true })],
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

/** Rule 3's elements: diagrams, and any div that holds an svg directly. */
export function isDiagram(el: Element): boolean {
  if (hasClass(el, "mermaid-block")) return true;
  return el.tagName === "DIV" && Array.from(el.children).some((c) => c.tagName.toLowerCase() === "svg");
}

/** Appends the Word blocks of one content element to `out`, placed in the frame of the quotes around it. */
export async function convertBlock(
  el: Element,
  out: WordBlock[],
  deps: WordConversionDeps,
  frame: BlockFrame = PAGE_FRAME,
): Promise<void> {
  const tag = el.tagName;
  const paragraph = (options: Parameters<typeof framed>[1]) => out.push(framedParagraph(frame, options));
  // 1. Copy buttons and other buttons.
  if (hasClass(el, "code-copy", "tbl-copy") || tag === "BUTTON") return;
  // 2. Display formulas: a Word equation, else a picture.
  if (isDisplayFormula(el)) {
    const equation = displayFormula(el, framed(frame, {}));
    if (equation) return void out.push(equation);
    const picture = await tryCapture(el, deps, frame);
    if (picture) return void out.push(picture);
  }
  // 3. Diagrams, and any div that holds an svg directly.
  if (isDiagram(el)) {
    const picture = await tryCapture(el, deps, frame);
    if (picture) return void out.push(picture);
  }
  // 4. Headings.
  const heading = HEADINGS.get(tag);
  if (heading) return void paragraph({ children: inlineRuns(el), heading, spacing: { before: 200, after: 100 } });
  if (tag === "P") {
    const images = Array.from(el.querySelectorAll("img"));
    // 5. A paragraph with images: its text first, then each image as a picture.
    if (images.length > 0) {
      const text = el.cloneNode(true);
      if (text instanceof Element) for (const img of Array.from(text.querySelectorAll("img"))) img.remove();
      if ((text.textContent ?? "").trim() !== "") {
        paragraph({ children: inlineRuns(text, frame.text), spacing: { after: 60 } });
      }
      for (const img of images) await pictureBlock(img, deps, out, frame);
      return;
    }
    // 6. Other paragraphs.
    return void paragraph({ children: inlineRuns(el, frame.text), spacing: { after: 120 } });
  }
  // 7. Code.
  if (tag === "PRE") {
    out.push(codeBox(el.textContent ?? "", frame));
    return void out.push(spacerParagraph(frame));
  }
  // 8. Quotes: their blocks by these same rules, one quote level further in.
  if (tag === "BLOCKQUOTE") {
    const inner = quoteFrame(frame);
    if (el.children.length === 0) return convertBlock(leafCopy(el), out, deps, inner);
    for (const child of Array.from(el.children)) await convertBlock(child, out, deps, inner);
    return;
  }
  // 9. Rules.
  if (tag === "HR") {
    return void paragraph({
      border: { bottom: { style: BorderStyle.SINGLE, size: 6, color: "D0D7DE" } },
      spacing: { after: 200 },
    });
  }
  // 10. Lists.
  if (tag === "UL" || tag === "OL") return writeList(el, tag === "OL", 0, out, frame);
  // 11. Tables.
  if (tag === "TABLE") {
    const table = dataTable(el, frame);
    if (table) out.push(table);
    return void out.push(spacerParagraph(frame));
  }
  // 12. Images.
  if (isImage(el)) return pictureBlock(el, deps, out, frame);
  // 13. Callouts.
  if (hasClass(el, "callout")) return calloutBlocks(el, out, deps, frame);
  // 14. Containers: their child elements in order; loose text directly inside is not written.
  if (el.children.length > 0) {
    for (const child of Array.from(el.children)) await convertBlock(child, out, deps, frame);
    return;
  }
  // 15. Leaves with text.
  if ((el.textContent ?? "").trim() !== "") {
    paragraph({ children: inlineRuns(el, frame.text), spacing: { after: 120 } });
  }
}

// A quote holding only text is written as a paragraph of that text.
function leafCopy(quote: Element): Element {
  const p = quote.ownerDocument.createElement("p");
  p.textContent = quote.textContent;
  return p;
}

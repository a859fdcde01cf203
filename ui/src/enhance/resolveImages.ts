// Enhancement step 2: blocks remote images, reads local ones through the host, marks the missing.
import { hostError, type Message } from "../i18n";
import type { RunContext } from "./enhanceTypes";
import { inlineImageRefusal, inlineRefusalText } from "./inlineImages";
import { HELD_SRC_ATTR } from "./remoteContent";
import { remoteRefusal, replaceRemoteImage } from "./remotePlaceholder";

/** A new, detached placeholder showing `text` (its line break is kept by the stylesheet). */
export function assetPlaceholder(text: string, doc: Document = document): HTMLDivElement {
  const div = doc.createElement("div");
  div.className = "asset-placeholder";
  div.textContent = text;
  return div;
}

/** The reference an image was written with: held back before insertion, or its `src`. */
export function imageReference(img: Element): string {
  return img.getAttribute(HELD_SRC_ATTR) ?? img.getAttribute("src") ?? "";
}

/** What the enhancement does with an image reference. */
export type ImageKind = "remote" | "inline" | "local";

/** Sorts a reference by its beginning, letter case ignored. */
export function imageKind(ref: string): ImageKind {
  if (/^https?:/i.test(ref)) return "remote";
  if (/^(?:data|blob):/i.test(ref)) return "inline";
  return "local";
}

// The host's refusal of an image too big to decode safely, worded; null for any other failure.
function tooLarge(failure: unknown): Message | null {
  const said = typeof failure === "string" ? hostError(failure) : null;
  return said !== null && typeof said !== "string" && said.key === "hostImageTooLarge" ? said : null;
}

type Read = (ref: string) => Promise<string>;

async function resolveLocal(img: HTMLImageElement, ref: string, read: Read, ctx: RunContext): Promise<boolean> {
  let dataUrl: string | null = null;
  let refused: Message | null = null;
  try {
    dataUrl = await read(ref);
  } catch (e) {
    // Missing file, a reference outside the document's folder, pasted text, no shell: all the
    // same to the reader, and the host's text is not shown. Only a refusal for size says why:
    // moving the image next to the document would not help.
    refused = tooLarge(e);
  }
  if (!ctx.isCurrent()) return false;
  if (dataUrl === null) {
    const text = refused ? ctx.say(refused) : `${ctx.text("imgMissing")}: ${ref}\n${ctx.text("imgTry")}`;
    img.replaceWith(assetPlaceholder(text, img.ownerDocument));
    return true;
  }
  img.removeAttribute(HELD_SRC_ATTR);
  img.loading = "lazy";
  img.setAttribute("src", dataUrl);
  img.addEventListener("click", () => ctx.openLightbox(img.getAttribute("src") ?? "", img.getAttribute("alt") ?? ""));
  return true;
}

/**
 * Settles an image held back for a kind the run does not read (remote, inline): an inline one the
 * image limits refuse becomes the placeholder saying why; any other was held by a stricter
 * preparation than the run's settings and loads as written.
 */
export function settleHeldImage(img: Element, ref: string, say: (m: Message) => string): void {
  const refused = imageKind(ref) === "inline" ? inlineImageRefusal(ref) : null;
  if (refused !== null) {
    img.replaceWith(assetPlaceholder(inlineRefusalText(ref, refused, say), img.ownerDocument));
    return;
  }
  img.removeAttribute(HELD_SRC_ATTR);
  img.setAttribute("src", ref);
}

/** How many local images are read through the host at once: each read is a round trip. */
export const READS_IN_FLIGHT = 6;

/**
 * Handles the images of `container`: remote and inline ones at once in document order, local
 * ones read with up to `READS_IN_FLIGHT` in flight (each reference once), each put in as its
 * read ends. Resolves false
 * when a newer insertion overtook the run, true otherwise.
 */
export async function resolveImages(container: HTMLElement, ctx: RunContext): Promise<boolean> {
  const local: [HTMLImageElement, string][] = [];
  for (const img of Array.from(container.querySelectorAll("img"))) {
    if (!ctx.isCurrent()) return false;
    const ref = imageReference(img);
    const kind = imageKind(ref);
    const refusal = kind === "remote" ? remoteRefusal(ref, ctx.allowRemoteImages) : null;
    if (kind === "local") {
      local.push([img, ref]);
    } else if (refusal !== null) {
      replaceRemoteImage(img, ref, refusal, ctx);
    } else if (img.hasAttribute(HELD_SRC_ATTR)) {
      settleHeldImage(img, ref, ctx.say);
    }
  }
  // A picture shown many times (an icon, a figure repeated in every chapter) is read once.
  const reads = new Map<string, Promise<string>>();
  const read: Read = (ref) => {
    let known = reads.get(ref);
    if (known === undefined) {
      known = ctx.readAsset(ctx.path, ref, ctx.folderRoot).then((asset) => asset.data_url);
      reads.set(ref, known);
    }
    return known;
  };
  let next = 0;
  // Each reader takes the next image in document order until none is left or the run is overtaken.
  const reader = async (): Promise<void> => {
    while (next < local.length) {
      if (!ctx.isCurrent()) return;
      const [img, ref] = local[next++];
      if (!(await resolveLocal(img, ref, read, ctx))) return;
    }
  };
  await Promise.all(Array.from({ length: Math.min(READS_IN_FLIGHT, local.length) }, reader));
  return ctx.isCurrent();
}

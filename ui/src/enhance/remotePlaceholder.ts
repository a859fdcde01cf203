// What stands in for a remote image that is not loaded: a badge-sized chip with its alt text where
// the image sat in a line of text (a README's row of badges), a notice block where it stood alone.
// The notice names the top bar's control; a click loads that one image.
import { message, type Wording } from "../i18n";
import { HELD_SRC_ATTR } from "./remoteContent";

/** The class of every remote-image placeholder, beside the shared placeholder class. */
export const REMOTE_PLACEHOLDER_CLASS = "remote-image";
/** The address of the image a placeholder stands for, which the exports put back. */
export const REMOTE_REF_ATTR = "data-qx-remote";
/** The class of a placeholder that keeps the line's flow (a badge). */
export const INLINE_PLACEHOLDER_CLASS = "remote-inline";

// Blocks whose other content makes an image one item of a line.
const LINE_BLOCK = "p, li, td, th, h1, h2, h3, h4, h5, h6, dd, dt, figcaption, div";
// An image the document sizes at most this high (a badge, an icon) is in line whatever stands by it.
const ICON_HEIGHT = 40;

/** Why the image is not loaded: remote images are off, or its address is plain http, never loaded. */
export type RemoteRefusal = "blocked" | "http";

/** Plain http images are never fetched: the page's policy lets only https images in. */
export function remoteRefusal(ref: string, allowRemoteImages: boolean): RemoteRefusal | null {
  if (/^http:/i.test(ref.trim())) return "http";
  return allowRemoteImages ? null : "blocked";
}

/** True when the image is one item of a line of text or pictures, not a picture on its own. */
export function isInlineImage(img: Element): boolean {
  const height = Number.parseInt(img.getAttribute("height") ?? "", 10);
  if (height > 0 && height <= ICON_HEIGHT) return true;
  const block = img.parentElement?.closest(LINE_BLOCK);
  if (!block) return false;
  return (block.textContent ?? "").trim() !== "" || block.querySelectorAll("img, .asset-placeholder").length > 1;
}

/** What the placeholder of a remote image not loaded for `refusal` says. */
export function remoteNotice(refusal: RemoteRefusal, words: Pick<Wording, "text" | "say">): string {
  if (refusal === "http") return words.text("remoteImageHttp");
  return words.say(message("remoteImageBlocked", { control: words.text("remote") }));
}

// Puts the image in the placeholder's place, loading it from its address.
function loadOne(placeholder: HTMLElement, img: Element, ref: string): void {
  img.removeAttribute(HELD_SRC_ATTR);
  img.setAttribute("src", ref);
  placeholder.replaceWith(img);
}

/**
 * Replaces `img`, written with the address `ref`, by its placeholder: a chip with the alt text (the address when there is none) and
 * the notice as its tooltip when the image sits in a line, else a block with the notice and the
 * address. While only the setting keeps it back, a click (or Enter) on the placeholder loads that
 * image alone, and does not follow a link around it. Returns the placeholder.
 */
export function replaceRemoteImage(
  img: Element,
  ref: string,
  refusal: RemoteRefusal,
  words: Pick<Wording, "text" | "say">,
): HTMLElement {
  const doc = img.ownerDocument;
  const inline = isInlineImage(img);
  const notice = remoteNotice(refusal, words);
  const placeholder: HTMLElement = doc.createElement(inline ? "span" : "div");
  placeholder.className = `asset-placeholder ${REMOTE_PLACEHOLDER_CLASS}${inline ? ` ${INLINE_PLACEHOLDER_CLASS}` : ""}`;
  const alt = (img.getAttribute("alt") ?? "").trim();
  placeholder.textContent = inline ? `🔒 ${alt || ref}` : `${notice}\n${alt ? `${alt}: ` : ""}${ref}`;
  placeholder.title = inline ? `${notice}\n${ref}` : ref;
  placeholder.setAttribute(REMOTE_REF_ATTR, ref);
  if (refusal === "blocked") {
    placeholder.tabIndex = 0;
    placeholder.setAttribute("role", "button");
    const load = (e: Event) => {
      e.preventDefault();
      e.stopPropagation();
      loadOne(placeholder, img, ref);
    };
    placeholder.addEventListener("click", load);
    placeholder.addEventListener("keydown", (e) => {
      if (e.key === "Enter" || e.key === " ") load(e);
    });
  }
  img.replaceWith(placeholder);
  return placeholder;
}

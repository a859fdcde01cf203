// Blocked remote images in an export copy: the viewer shows its own notice in their place, which
// is not the author's text; the exports put back what the author wrote instead.
import { imageKind, imageReference } from "../enhance/resolveImages";
import { REMOTE_PLACEHOLDER_CLASS, REMOTE_REF_ATTR } from "../enhance/remotePlaceholder";

// The address a blocked remote image's placeholder stands for.
function placeholderAddress(placeholder: Element): string | null {
  const ref = placeholder.getAttribute(REMOTE_REF_ATTR)?.trim() ?? "";
  return imageKind(ref) === "remote" ? ref : null;
}

/**
 * Replaces each blocked remote image's placeholder in `copy` by `make`'s element for the image
 * the author wrote there: the render result's images, in order for each address.
 */
function replacePlaceholders(
  copy: HTMLElement,
  renderHtml: string,
  make: (img: Element, ref: string) => Element,
): void {
  const placeholders = Array.from(copy.querySelectorAll(`.${REMOTE_PLACEHOLDER_CLASS}`));
  if (placeholders.length === 0) return;
  const written = new DOMParser().parseFromString(renderHtml, "text/html");
  const images = new Map<string, Element[]>();
  for (const img of Array.from(written.querySelectorAll("img"))) {
    const ref = imageReference(img);
    if (imageKind(ref) === "remote") images.set(ref, [...(images.get(ref) ?? []), img]);
  }
  for (const placeholder of placeholders) {
    const ref = placeholderAddress(placeholder);
    const img = ref === null ? undefined : images.get(ref)?.shift();
    if (ref && img) placeholder.replaceWith(make(img, ref));
  }
}

/**
 * The HTML file: the document's own image elements, with their alt text and title, where the
 * viewer blocked them; whoever opens the file decides about remote images in their own browser.
 */
export function restoreRemoteImages(copy: HTMLElement, renderHtml: string): void {
  replacePlaceholders(copy, renderHtml, (img, ref) => {
    const restored = copy.ownerDocument.createElement("img");
    restored.setAttribute("src", ref);
    for (const name of ["alt", "title", "width", "height"]) {
      const value = img.getAttribute(name);
      if (value !== null) restored.setAttribute(name, value);
    }
    return restored;
  });
}

/**
 * The Word file: a link to each blocked image, named by its alt text (else its address). Word
 * would fetch a linked picture when the file is opened, and the export fetches nothing remote
 * the reader has not allowed.
 */
export function linkRemoteImages(copy: HTMLElement, renderHtml: string): void {
  replacePlaceholders(copy, renderHtml, (img, ref) => {
    const link = copy.ownerDocument.createElement("a");
    link.setAttribute("href", ref);
    link.textContent = img.getAttribute("alt")?.trim() || ref;
    return link;
  });
}

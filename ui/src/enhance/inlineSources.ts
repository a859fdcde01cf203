// What would load a refused inline image outside an img's src (srcset, SVG references and paints, styles), taken out of content before it goes in.
import { cssAddresses, inlineImageRefusal, srcsetCandidates } from "./inlineImages";
import { MAY_NAME_DATA } from "./svgCount";

const refused = (address: string): boolean => inlineImageRefusal(address) !== null;

// True when a CSS value or rule names a data: image that its check refuses.
function cssNamesRefusedImage(css: string): boolean {
  return MAY_NAME_DATA.test(css) && cssAddresses(css).some(refused);
}

// SVG attributes whose value is CSS that may take an image (the style attribute is read apart).
const SVG_CSS_ATTRS = [
  "fill",
  "stroke",
  "mask",
  "clip-path",
  "filter",
  "marker-start",
  "marker-mid",
  "marker-end",
  "cursor",
];

// The elements with CSS that could name an address at all: url(), image-set() and the rest each
// need a "(" (an escaped one opens no function). The selector engine finds them far faster than
// a walk over every element.
const SVG_CSS_SELECTOR = SVG_CSS_ATTRS.map((name) => `svg [${name}*="("]`).join(", ");

function dropRefusedDeclarations(el: Element): void {
  const style = "style" in el && el.style instanceof CSSStyleDeclaration ? el.style : null;
  if (style === null) {
    el.removeAttribute("style");
    return;
  }
  const names: string[] = [];
  for (let i = 0; i < style.length; i++) names.push(style.item(i));
  for (const name of names) if (cssNamesRefusedImage(style.getPropertyValue(name))) style.removeProperty(name);
}

// Style sheets occur only in drawn diagrams; a rule naming a refused image goes whole.
function dropRefusedRules(el: Element): void {
  const sheet = new CSSStyleSheet();
  try {
    sheet.replaceSync(el.textContent ?? "");
  } catch {
    el.textContent = "";
    return;
  }
  el.textContent = Array.from(sheet.cssRules, (rule) => rule.cssText)
    .filter((text) => !cssNamesRefusedImage(text))
    .join("\n");
}

/**
 * Removes, from detached content, what would load a refused inline image outside an `img`'s
 * `src` (which the preparation holds back instead): a srcset naming one, an SVG element's
 * reference to one or attribute naming one, and the style declarations and sheet rules that do.
 */
export function dropRefusedInlineImages(root: ParentNode): void {
  for (const el of Array.from(root.querySelectorAll("[srcset]"))) {
    if (srcsetCandidates(el.getAttribute("srcset") ?? "").some(refused)) el.removeAttribute("srcset");
  }
  // Of SVG references, only an image's and a filter image's draw one.
  for (const el of Array.from(root.querySelectorAll("svg image, svg feImage"))) {
    for (const attr of Array.from(el.attributes)) {
      if (attr.localName === "href" && refused(attr.value)) el.removeAttributeNode(attr);
    }
  }
  for (const el of Array.from(root.querySelectorAll(SVG_CSS_SELECTOR))) {
    for (const name of SVG_CSS_ATTRS) if (cssNamesRefusedImage(el.getAttribute(name) ?? "")) el.removeAttribute(name);
  }
  for (const el of Array.from(root.querySelectorAll('[style*="("]'))) {
    if (MAY_NAME_DATA.test(el.getAttribute("style") ?? "")) dropRefusedDeclarations(el);
  }
  for (const el of Array.from(root.querySelectorAll("style"))) {
    if (MAY_NAME_DATA.test(el.textContent ?? "")) dropRefusedRules(el);
  }
}

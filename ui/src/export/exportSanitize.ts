// The last check of an exported body before it is written: DOMPurify with drawings and formulas, nothing that runs.
import DOMPurify, { type Config } from "dompurify";
import { checkNamedProperty } from "../render/sanitize";

const HTML_NS = "http://www.w3.org/1999/xhtml";

// Diagrams are SVG with HTML labels in foreignObject; formulas carry MathML beside their HTML.
// DOMPurify always drops event handler attributes and script URLs.
const POLICY: Config = {
  USE_PROFILES: { html: true, svg: true, svgFilters: true, mathMl: true },
  ADD_TAGS: ["foreignObject"],
  ADD_ATTR: ["target"],
  HTML_INTEGRATION_POINTS: { foreignobject: true, "annotation-xml": true },
  FORBID_TAGS: ["script", "iframe", "frame", "object", "embed", "form", "base", "link", "meta", "noscript", "template"],
  FORBID_ATTR: ["srcdoc", "formaction", "action"],
};

// Our own instance with the page's rule for ids and names: headings keep their anchors (a
// contents list in the file links to them), forms and images lose the ones that would clobber.
const purifier = DOMPurify(window);
purifier.addHook("uponSanitizeAttribute", checkNamedProperty);

/**
 * `html` with everything that could run removed. Style sheets survive only inside SVG, where the
 * parser reads their text as text: an HTML style element's text is written out raw, so it could
 * end its element early and start markup of its own.
 */
export function sanitizeExportBody(html: string, doc: Document = document): string {
  const clean = purifier.sanitize(html, { ...POLICY, RETURN_TRUSTED_TYPE: false });
  const template = doc.createElement("template");
  template.innerHTML = clean;
  for (const style of Array.from(template.content.querySelectorAll("style"))) {
    if (style.namespaceURI === HTML_NS) style.remove();
  }
  return template.innerHTML;
}

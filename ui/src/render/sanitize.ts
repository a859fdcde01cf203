// The sanitizer: DOMPurify with the pipeline's one policy.
import DOMPurify, { type Config } from "dompurify";

const POLICY: Config = {
  ADD_ATTR: ["target", "data-mermaid", "data-src", "id"],
  FORBID_TAGS: ["script", "iframe", "object", "embed", "form", "style"],
  FORBID_ATTR: ["onerror", "onload", "onclick", "onmouseover"],
  ALLOW_DATA_ATTR: true,
};

/** The HTML with everything executable removed (classes, ids, data- attributes, KaTeX and SVG kept). */
export function sanitizeHtml(html: string): string {
  return DOMPurify.sanitize(html, POLICY);
}

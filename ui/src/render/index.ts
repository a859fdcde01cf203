// The rendering pipeline's public face: what the viewer, the enhancement and the exports import.
export { renderMarkdown, rendererIdle } from "./offPage";
export { renderInPage, renderFirstScreen } from "./render";
export { pauser } from "./pause";
export { diagramSource } from "./diagrams";
export { escapeHtml } from "./escape";
export { headingSlug } from "./headings";
export { renderMath } from "./math";
export { plainTextResult } from "./plainText";
export { splitFrontMatter, hasFrontMatterData } from "./frontMatter";
export { calloutTypes } from "./rules/callouts";
export type { CalloutType } from "./rules/callouts";
export type { RenderResult, RenderFallback, FrontMatter, HeadingEntry, Diagnostic, Severity } from "./types";

// Benchmark entry: the pipeline and its stages, built for Node by scripts/bench.mjs.
export { renderMarkdown } from "../../src/render";
export { splitFrontMatter } from "../../src/render/frontMatter";
export { frontMatterTable } from "../../src/app/frontMatterTable";
export { parseMarkdown } from "../../src/render/parser";
export { sanitizeHtml } from "../../src/render/sanitize";
export { restoreDiagramSources } from "../../src/render/code";
export { default as markdownIt } from "markdown-it";

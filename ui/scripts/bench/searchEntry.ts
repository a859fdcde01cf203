// Benchmark entry: the search functions, built into a page script by scripts/bench-enhance.mjs.
export { clearHits, findHitLines, highlightHits } from "../../src/enhance/search";

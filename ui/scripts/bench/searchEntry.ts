// Benchmark entry: the search functions, built into a page script by scripts/bench-enhance.mjs.
export { clearHits, highlightHits, plainQuery } from "../../src/enhance/search";

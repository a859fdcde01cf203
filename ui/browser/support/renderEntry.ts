// Test entry: the two ways to render, built into a page script (`QuexRender`) by pageScript.mjs.
export { renderInPage, renderFirstScreen, diagramSource } from "../../src/render";
export { renderInWorker } from "../../src/render/offPage";

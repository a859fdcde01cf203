// Test entry: parts of the exports, built into a page script (`QuexExport`) by pageScript.mjs.
export { prepareClone, snapshotElement } from "../../src/export/snapshot";
export { captureElementImage, captureElementImages } from "../../src/export/word/capture";
export { captureCandidates } from "../../src/export/word/convertToDocx";

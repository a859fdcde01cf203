// Test entry: the PDF chunk drawing's parts, built into a page script by e2e/pdfBand.test.ts.
export { setAsideOutside } from "../../src/export/pdf/band";
export { measureLayout, mountOffscreenCopy } from "../../src/export/pdf/layout";
export { prepareClone, snapshotElement } from "../../src/export/snapshot";

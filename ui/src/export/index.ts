// The export subsystem's public face: the toolbar actions and the shared pieces the viewer may use.
export { copyAsRichText, exportHtml, exportPdf, exportWord, pageFacilities } from "./actions";
export type { ExportFacilities, ExportSource, ElementExport } from "./actions";
export { saveBytes, saveText, browserDownload } from "./channel";
export type { OutputChannel, SaveBytes, Download } from "./channel";
export { exportBaseName } from "./names";
export { collectPageCss } from "./pageCss";
export { hasInk } from "./ink";

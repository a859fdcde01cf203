// Stands in for canvg, which jsPDF loads only to draw SVG into a PDF: the exports never ask it to,
// and the real module's polyfills call the Function constructor, which the page's policy forbids.
throw new Error("canvg is not part of this page");

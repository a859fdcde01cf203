// Names of SVG and MathML elements that are no HTML elements. Written in prose ("a single root
// <g> element", "a <path> b"), the HTML parser makes an unknown HTML element of them, which the
// sanitizer would drop with all the text after it; such tags are shown as the text they are.

const SVG = [
  "svg",
  "g",
  "path",
  "circle",
  "ellipse",
  "line",
  "polyline",
  "polygon",
  "rect",
  "text",
  "tspan",
  "textpath",
  "defs",
  "use",
  "symbol",
  "marker",
  "pattern",
  "mask",
  "clippath",
  "lineargradient",
  "radialgradient",
  "stop",
  "filter",
  "foreignobject",
  "desc",
  "metadata",
  "switch",
  "view",
  "animate",
  "animatemotion",
  "animatetransform",
  "set",
  "mpath",
  "fedropshadow",
  "feblend",
  "fecolormatrix",
  "fecomposite",
  "fegaussianblur",
  "feimage",
  "femerge",
  "femergenode",
  "feoffset",
  "feflood",
  "feturbulence",
  "femorphology",
  "fetile",
  "fediffuselighting",
  "fespecularlighting",
  "fedisplacementmap",
  "fecomponenttransfer",
  "fefunca",
  "fefuncb",
  "fefuncg",
  "fefuncr",
  "fedistantlight",
  "fepointlight",
  "fespotlight",
  "feconvolvematrix",
  "glyph",
  "hkern",
  "vkern",
];
const MATHML = [
  "math",
  "mi",
  "mo",
  "mn",
  "ms",
  "mtext",
  "mrow",
  "mfrac",
  "msqrt",
  "mroot",
  "msub",
  "msup",
  "msubsup",
  "munder",
  "mover",
  "munderover",
  "mtable",
  "mtr",
  "mtd",
  "mlabeledtr",
  "mstyle",
  "mspace",
  "mpadded",
  "mphantom",
  "menclose",
  "merror",
  "mmultiscripts",
  "mprescripts",
  "semantics",
  "annotation",
  "annotation-xml",
  "mglyph",
  "maligngroup",
  "malignmark",
  "maction",
];

const FOREIGN = new Set([...SVG, ...MATHML]);

/** Whether `name` (any case) names an SVG or MathML element that HTML does not know. */
export function isForeignTagName(name: string): boolean {
  return FOREIGN.has(name.toLowerCase());
}

const TAG_NAME = /^<\/?([A-Za-z][A-Za-z0-9-]*)/;

/** Whether a raw tag as written (`<g>`, `</path>`, `<svg width="2">`) opens or closes such an element. */
export function isForeignTag(tag: string): boolean {
  const name = TAG_NAME.exec(tag)?.[1];
  return name !== undefined && isForeignTagName(name);
}

// KaTeX's MathML to Office Math (OMML), so Word gets equations it can edit instead of pictures.
import { ImportedXmlComponent } from "docx";
import { xmlText } from "./xmlText";

/** One OMML element, ready to go into a paragraph. */
export type OmmlNode = ImportedXmlComponent;

/** Thrown for MathML this converter does not know; the formula is then pictured instead. */
class UnknownMathml extends Error {}

// Every OMML element is made here, so its text and attribute values are made XML-safe here.
function el(
  name: string,
  attrs: Record<string, string> | null,
  children: readonly (OmmlNode | string)[] = [],
): OmmlNode {
  const safeAttrs = attrs ? Object.fromEntries(Object.entries(attrs).map(([k, v]) => [k, xmlText(v)])) : undefined;
  const node = new ImportedXmlComponent(name, safeAttrs);
  for (const child of children) node.push(typeof child === "string" ? xmlText(child) : child);
  return node;
}

const val = (name: string, v: string) => el(name, { "m:val": v });
const arg = (name: string, children: readonly OmmlNode[]) => el(name, null, children);

/** How a run is drawn: upright (p), bold (b), bold italic (bi), italic (i), or as text (nor). */
type RunStyle = "p" | "b" | "bi" | "i" | "nor" | null;

/** What enclosing elements pass down to runs. */
interface Context {
  color?: string;
}

function run(text: string, style: RunStyle, ctx: Context): OmmlNode {
  const props: OmmlNode[] = [];
  if (style === "nor") props.push(el("m:nor", null));
  else if (style) props.push(val("m:sty", style));
  // Word shows math runs in a math font only when the run names one.
  const wordProps = [el("w:rFonts", { "w:ascii": "Cambria Math", "w:hAnsi": "Cambria Math" })];
  if (ctx.color) wordProps.push(el("w:color", { "w:val": ctx.color }));
  return el("m:r", null, [
    ...(props.length > 0 ? [el("m:rPr", null, props)] : []),
    el("w:rPr", null, wordProps),
    el("m:t", { "xml:space": "preserve" }, [text]),
  ]);
}

// Letters of the Unicode mathematical alphabets, for the variants Word and LibreOffice both show
// only as distinct characters. Holes in those blocks are filled by older letterlike symbols.
const ALPHABETS: Record<string, { upper: number; lower?: number; digits?: number; holes: Record<string, string> }> = {
  "double-struck": {
    upper: 0x1d538,
    lower: 0x1d552,
    digits: 0x1d7d8,
    holes: { C: "ℂ", H: "ℍ", N: "ℕ", P: "ℙ", Q: "ℚ", R: "ℝ", Z: "ℤ" },
  },
  script: {
    upper: 0x1d49c,
    lower: 0x1d4b6,
    holes: { B: "ℬ", E: "ℰ", F: "ℱ", H: "ℋ", I: "ℐ", L: "ℒ", M: "ℳ", R: "ℛ", e: "ℯ", g: "ℊ", o: "ℴ" },
  },
  fraktur: { upper: 0x1d504, lower: 0x1d51e, holes: { C: "ℭ", H: "ℌ", I: "ℑ", R: "ℜ", Z: "ℨ" } },
  "bold-fraktur": { upper: 0x1d56c, lower: 0x1d586, holes: {} },
  "bold-script": { upper: 0x1d4d0, lower: 0x1d4ea, holes: {} },
  "sans-serif": { upper: 0x1d5a0, lower: 0x1d5ba, digits: 0x1d7e2, holes: {} },
  monospace: { upper: 0x1d670, lower: 0x1d68a, digits: 0x1d7f6, holes: {} },
};

function letterIn(variant: string, ch: string): string {
  const alphabet = ALPHABETS[variant];
  const hole = alphabet.holes[ch];
  if (hole) return hole;
  const code = ch.charCodeAt(0);
  if (ch >= "A" && ch <= "Z") return String.fromCodePoint(alphabet.upper + code - 65);
  if (ch >= "a" && ch <= "z" && alphabet.lower !== undefined) return String.fromCodePoint(alphabet.lower + code - 97);
  if (ch >= "0" && ch <= "9" && alphabet.digits !== undefined) return String.fromCodePoint(alphabet.digits + code - 48);
  return ch;
}

const VARIANT_STYLES: Record<string, RunStyle> = { normal: "p", bold: "b", "bold-italic": "bi", italic: "i" };

/** A token's run: text in its mathvariant, single letters italic as Word draws them by default. */
function tokenRun(node: Element, text: string, fallback: RunStyle, ctx: Context): OmmlNode {
  const variant = node.getAttribute("mathvariant");
  if (variant && variant in ALPHABETS) {
    return run(Array.from(text, (ch) => letterIn(variant, ch)).join(""), "p", ctx);
  }
  if (variant && variant in VARIANT_STYLES) return run(text, VARIANT_STYLES[variant], ctx);
  return run(text, fallback, ctx);
}

const FUNCTION_APPLICATION = "\u2061";
const INVISIBLE = /[\u2061\u2062\u2063\u2064]/g;

// Operators Word draws as n-ary: a big symbol with limits and a body.
const NARY = new Set("∑∏∐∫∬∭∮∯∰∱∲∳⋀⋁⋂⋃⨀⨁⨂⨄⨆⨌");
// Where an n-ary body stops: at the relation that follows it.
const RELATIONS = new Set("=<>≤≥≠≈≡∼≃≅∝→←↔⇒⇐⇔⟹⟸⟺∈∉⊂⊆⊃⊇≪≫≺≻⪯⪰∣∥⊥");

const tag = (node: Element) => node.localName;
const kids = (node: Element) => Array.from(node.children);
const text = (node: Element) => (node.textContent ?? "").trim();

function isFence(node: Element | undefined): node is Element {
  // \bigl( and its kin are fixed-size fences (with a size): they stay plain characters.
  return (
    node !== undefined && tag(node) === "mo" && node.getAttribute("fence") === "true" && !node.hasAttribute("minsize")
  );
}

function isNaryOperator(node: Element | undefined): boolean {
  return node !== undefined && tag(node) === "mo" && node.children.length === 0 && NARY.has(text(node));
}

function isRelation(node: Element): boolean {
  return tag(node) === "mo" && RELATIONS.has(text(node));
}

/** True for a function name, which KaTeX follows with an invisible function application. */
function endsWithApplication(node: Element): boolean {
  const name = tag(node);
  if (name === "mo") return text(node) === FUNCTION_APPLICATION;
  if (name === "mrow") return node.lastElementChild !== null && endsWithApplication(node.lastElementChild);
  if (/^m(sub|sup|subsup|under|over|underover)$/.test(name)) {
    return node.firstElementChild !== null && endsWithApplication(node.firstElementChild);
  }
  return false;
}

// The scripted forms: which children are base, lower and upper, and where n-ary limits sit.
const SCRIPTS: Record<string, { lower?: number; upper?: number; limits: "subSup" | "undOvr" }> = {
  msub: { lower: 1, limits: "subSup" },
  msup: { upper: 1, limits: "subSup" },
  msubsup: { lower: 1, upper: 2, limits: "subSup" },
  munder: { lower: 1, limits: "undOvr" },
  mover: { upper: 1, limits: "undOvr" },
  munderover: { lower: 1, upper: 2, limits: "undOvr" },
};

function naryOf(node: Element | undefined): Element | null {
  if (!node) return null;
  if (isNaryOperator(node)) return node;
  if (tag(node) in SCRIPTS && isNaryOperator(node.firstElementChild ?? undefined)) return node;
  return null;
}

/** An n-ary operator with its limits, the body being what follows in the row. */
function nary(node: Element, body: OmmlNode[], ctx: Context): OmmlNode {
  const scripts = SCRIPTS[tag(node)];
  const op = scripts ? kids(node)[0] : node;
  const lower = scripts?.lower !== undefined ? kids(node)[scripts.lower] : undefined;
  const upper = scripts?.upper !== undefined ? kids(node)[scripts.upper] : undefined;
  const props = [val("m:chr", text(op))];
  if (scripts) props.push(val("m:limLoc", scripts.limits));
  // Word's n-ary shows the operator alone only with both limits hidden.
  if (!lower) props.push(val("m:subHide", "1"));
  if (!upper) props.push(val("m:supHide", "1"));
  return el("m:nary", null, [
    el("m:naryPr", null, props),
    arg("m:sub", lower ? convert(lower, ctx) : []),
    arg("m:sup", upper ? convert(upper, ctx) : []),
    arg("m:e", body),
  ]);
}

const DELIMITER_CHARS: Record<string, string> = { "∣": "|", "∥": "‖" };
const delimiterChar = (node: Element | undefined) => {
  const t = node ? text(node) : "";
  return DELIMITER_CHARS[t] ?? t;
};

/** A \left … \middle … \right group: one delimiter object, separated where \middle stood. */
function delimited(nodes: Element[], ctx: Context): OmmlNode {
  const open = isFence(nodes[0]) ? nodes[0] : undefined;
  const close = nodes.length > 1 && isFence(nodes[nodes.length - 1]) ? nodes[nodes.length - 1] : undefined;
  const inner = nodes.slice(open ? 1 : 0, close ? -1 : undefined);
  const parts: Element[][] = [[]];
  let separator = "";
  for (const node of inner) {
    if (isFence(node)) {
      separator = delimiterChar(node);
      parts.push([]);
    } else parts[parts.length - 1].push(node);
  }
  const props = [val("m:begChr", delimiterChar(open))];
  if (separator) props.push(val("m:sepChr", separator));
  props.push(val("m:endChr", delimiterChar(close)));
  return el("m:d", null, [el("m:dPr", null, props), ...parts.map((part) => arg("m:e", row(part, ctx)))]);
}

// Plain brackets (not \left … \right) around part of a row. LibreOffice reads a lone bracket
// character in an equation as its own grouping and shows "¿" where it finds the other half
// missing, so each pair goes to Word as a delimiter object, as \left … \right would.
const OPENERS = new Set("([{⟨⌊⌈");
const CLOSERS = new Set(")]}⟩⌋⌉");
const BRACKETS_OPEN = "data-omml-open";
const BRACKETS_CLOSE = "data-omml-close";
const MATHML_NS = "http://www.w3.org/1998/Math/MathML";

const isPlainBracket = (node: Element | undefined, set: Set<string>): boolean =>
  node !== undefined && tag(node) === "mo" && !isFence(node) && set.has(text(node));

/** A closing bracket, alone or as the base of scripts (as "]^\top" is written). */
function closerOf(node: Element): { close: Element; script: Element | null } | null {
  if (isPlainBracket(node, CLOSERS)) return { close: node, script: null };
  const base = node.firstElementChild;
  return base && /^msub$|^msup$|^msubsup$/.test(tag(node)) && isPlainBracket(base, CLOSERS)
    ? { close: base, script: node }
    : null;
}

// A group standing for a bracket pair: its characters kept on it, its content copied (the
// formula's own MathML is the live page's and is left as it is).
function bracketGroup(doc: Document, open: string, close: string, inner: Element[]): Element {
  const group = doc.createElementNS(MATHML_NS, "mrow");
  group.setAttribute(BRACKETS_OPEN, open);
  group.setAttribute(BRACKETS_CLOSE, close);
  for (const node of inner) group.append(node.cloneNode(true));
  return group;
}

// The scripts that stood on the closing bracket, put on the whole group.
function rescripted(script: Element, group: Element): Element {
  const copy = script.ownerDocument.createElementNS(MATHML_NS, tag(script));
  copy.append(
    group,
    ...kids(script)
      .slice(1)
      .map((k) => k.cloneNode(true)),
  );
  return copy;
}

/**
 * The row with each plain bracket pair and what it encloses as one group. Any opener pairs with
 * the next closer ("[a, b)" too); a lone opener encloses the rest of the row, a lone closer all
 * before it.
 */
function groupBrackets(nodes: Element[]): Element[] {
  if (!nodes.some((n) => isPlainBracket(n, OPENERS) || closerOf(n))) return nodes;
  const doc = nodes[0].ownerDocument;
  const out: Element[] = [];
  const openers: number[] = [];
  for (const node of nodes) {
    const closing = isPlainBracket(node, OPENERS) ? null : closerOf(node);
    if (!closing) {
      if (isPlainBracket(node, OPENERS)) openers.push(out.length);
      out.push(node);
      continue;
    }
    const at = openers.pop();
    const open = at === undefined ? "" : text(out[at]);
    const inner = out.splice(at ?? 0).slice(at === undefined ? 0 : 1);
    const group = bracketGroup(doc, open, text(closing.close), inner);
    out.push(closing.script ? rescripted(closing.script, group) : group);
  }
  for (let at = openers.pop(); at !== undefined; at = openers.pop()) {
    const open = text(out[at]);
    out.push(bracketGroup(doc, open, "", out.splice(at).slice(1)));
  }
  return out;
}

function bracketed(node: Element, ctx: Context): OmmlNode {
  const props = [
    val("m:begChr", node.getAttribute(BRACKETS_OPEN) ?? ""),
    val("m:endChr", node.getAttribute(BRACKETS_CLOSE) ?? ""),
  ];
  return el("m:d", null, [el("m:dPr", null, props), arg("m:e", row(kids(node), ctx))]);
}

// Function names whose scripts are limits (KaTeX sets them as scripts in running text).
const LIMIT_NAMES = new Set([
  "lim",
  "liminf",
  "limsup",
  "max",
  "min",
  "sup",
  "inf",
  "argmax",
  "argmin",
  "det",
  "gcd",
  "Pr",
]);

/**
 * A function's name. A limit's (\lim_{n\to\infty} in running text) gets its scripts as limits
 * below and above, as Word writes them: LibreOffice shows such a name with scripts as "¿".
 * Others (\log_2, \sin^2) keep their scripts.
 */
function functionName(node: Element, ctx: Context): OmmlNode[] {
  const scripts = SCRIPTS[tag(node)];
  const [base, first, second] = kids(node);
  const name = base ? text(base).replace(INVISIBLE, "").replace(/\s+/g, "") : "";
  if (!scripts || scripts.limits !== "subSup" || !first || !LIMIT_NAMES.has(name)) return convert(node, ctx);
  const limit = (kind: "m:limLow" | "m:limUpp", inner: OmmlNode[], lim: Element) =>
    el(kind, null, [arg("m:e", inner), arg("m:lim", convert(lim, ctx))]);
  const written = convert(base, ctx);
  if (tag(node) === "msub") return [limit("m:limLow", written, first)];
  if (tag(node) === "msup") return [limit("m:limUpp", written, first)];
  return second ? [limit("m:limUpp", [limit("m:limLow", written, first)], second)] : convert(node, ctx);
}

/** A run of sibling elements, with function names and n-ary operators taking what follows them. */
function row(written: Element[], ctx: Context): OmmlNode[] {
  const nodes = groupBrackets(written);
  if (nodes.length > 1 && (isFence(nodes[0]) || isFence(nodes[nodes.length - 1]))) return [delimited(nodes, ctx)];
  const out: OmmlNode[] = [];
  for (let i = 0; i < nodes.length; i++) {
    const node = nodes[i];
    const op = naryOf(node);
    if (op) {
      let end = i + 1;
      while (end < nodes.length && !isRelation(nodes[end])) end++;
      out.push(nary(op, row(nodes.slice(i + 1, end), ctx), ctx));
      i = end - 1;
    } else if (endsWithApplication(node) && i + 1 < nodes.length && tag(node) !== "mo") {
      out.push(el("m:func", null, [arg("m:fName", functionName(node, ctx)), arg("m:e", convert(nodes[i + 1], ctx))]));
      i++;
    } else if (tag(node) === "mo" && i > 0 && text(node) === FUNCTION_APPLICATION && i + 1 < nodes.length) {
      const name = out.pop();
      out.push(el("m:func", null, [arg("m:fName", name ? [name] : []), arg("m:e", convert(nodes[i + 1], ctx))]));
      i++;
    } else out.push(...convert(node, ctx));
  }
  return out;
}

// Accents KaTeX writes as spacing characters, as the combining marks Word's accent object takes.
const ACCENTS: Record<string, string> = {
  "^": "\u0302",
  ˆ: "\u0302",
  ˉ: "\u0305",
  "¯": "\u0305",
  "⃗": "\u20d7",
  "→": "\u20d7",
  "←": "\u20d6",
  "˙": "\u0307",
  "¨": "\u0308",
  "~": "\u0303",
  "˜": "\u0303",
  ˇ: "\u030c",
  "˘": "\u0306",
  ˊ: "\u0301",
  "´": "\u0301",
  ˋ: "\u0300",
  "`": "\u0300",
  "˚": "\u030a",
};
const BARS = new Set(["‾", "¯", "_"]);
const BRACES = new Set(["⏞", "⏟", "⎴", "⎵", "︷", "︸"]);

/** munder, mover, munderover that are not n-ary: accents, bars, braces, else limits. */
function underOver(node: Element, ctx: Context): OmmlNode[] {
  const [base, first, second] = kids(node);
  const name = tag(node);
  if (!base || !first) throw new UnknownMathml(name);
  const mark = tag(first) === "mo" ? text(first) : "";
  const e = () => arg("m:e", convert(base, ctx));
  if (name === "mover" && node.getAttribute("accent") === "true" && mark in ACCENTS) {
    return [el("m:acc", null, [el("m:accPr", null, [val("m:chr", ACCENTS[mark])]), e()])];
  }
  if (name !== "munderover" && BARS.has(mark)) {
    return [el("m:bar", null, [el("m:barPr", null, [val("m:pos", name === "mover" ? "top" : "bot")]), e()])];
  }
  if (name !== "munderover" && BRACES.has(mark)) {
    const top = name === "mover";
    const props = [val("m:chr", mark), val("m:pos", top ? "top" : "bot"), val("m:vertJc", top ? "bot" : "top")];
    return [el("m:groupChr", null, [el("m:groupChrPr", null, props), e()])];
  }
  const limit = (kind: "m:limLow" | "m:limUpp", inner: OmmlNode[], lim: Element) =>
    el(kind, null, [arg("m:e", inner), arg("m:lim", convert(lim, ctx))]);
  if (name === "munder") return [limit("m:limLow", convert(base, ctx), first)];
  if (name === "mover") return [limit("m:limUpp", convert(base, ctx), first)];
  if (!second) throw new UnknownMathml(name);
  return [limit("m:limUpp", [limit("m:limLow", convert(base, ctx), first)], second)];
}

function scripts(node: Element, ctx: Context): OmmlNode[] {
  const [base, a, b] = kids(node).map((k) => convert(k, ctx));
  if (!base || !a) throw new UnknownMathml(tag(node));
  const e = arg("m:e", base);
  switch (tag(node)) {
    case "msub":
      return [el("m:sSub", null, [e, arg("m:sub", a)])];
    case "msup":
      return [el("m:sSup", null, [e, arg("m:sup", a)])];
    default:
      if (!b) throw new UnknownMathml("msubsup");
      return [el("m:sSubSup", null, [e, arg("m:sub", a), arg("m:sup", b)])];
  }
}

const zeroThickness = (v: string | null) => v !== null && /^0(\.0*)?[a-z]*$/.test(v.trim());

const JUSTIFY: Record<string, string> = { left: "left", right: "right", center: "center" };

/** The cells of an mtable row that hold content: KaTeX's glue and empty number cells left out. */
function contentCells(tr: Element): Element[] {
  return kids(tr).filter((td) => {
    const cls = td.getAttribute("class") ?? "";
    const filler = /mtr-glue|mml-eqn-num/.test(cls) || td.getAttribute("width") === "50%";
    return !(filler && td.childNodes.length === 0);
  });
}

/** Matrices, aligned lines and cases as a Word matrix, its columns aligned as KaTeX aligns them. */
function matrix(node: Element, ctx: Context): OmmlNode[] {
  const rows = kids(node)
    .filter((r) => tag(r) === "mtr" || tag(r) === "mlabeledtr")
    .map(contentCells);
  const count = Math.max(1, ...rows.map((r) => r.length));
  // A \tag: one line of the formula and its number, spaced apart rather than boxed in a matrix.
  if (node.getAttribute("width") === "100%" && rows.length === 1) {
    return rows[0].flatMap((cell, i) => [...(i > 0 ? [run("\u2003\u2003", "p", ctx)] : []), ...row(kids(cell), ctx)]);
  }
  const aligns = (node.getAttribute("columnalign") ?? "center").trim().split(/\s+/);
  const columns: OmmlNode[] = [];
  for (let i = 0; i < count; i++) {
    const jc = JUSTIFY[aligns[Math.min(i, aligns.length - 1)]] ?? "center";
    columns.push(el("m:mc", null, [el("m:mcPr", null, [val("m:count", "1"), val("m:mcJc", jc)])]));
  }
  const props = el("m:mPr", null, [el("m:mcs", null, columns)]);
  const mrs = rows.map((cells) => {
    const es = cells.map((cell) => arg("m:e", row(kids(cell), ctx)));
    while (es.length < count) es.push(arg("m:e", []));
    return el("m:mr", null, es);
  });
  return [el("m:m", null, [props, ...mrs])];
}

/** Widths of \, \: \; \quad and the like as Unicode spaces. */
function space(node: Element, ctx: Context): OmmlNode[] {
  const width = /^(-?[\d.]+)em$/.exec(node.getAttribute("width") ?? "");
  const em = width ? Number(width[1]) : 0;
  if (!(em > 0)) return [];
  const quads = Math.floor(em + 0.01);
  const rest = em - quads;
  const small = rest > 0.25 ? "\u2005" : rest > 0.1 ? "\u2009" : "";
  return [run("\u2003".repeat(quads) + small, "p", ctx)];
}

const STRIKES: Record<string, string> = {
  updiagonalstrike: "m:strikeBLTR",
  downdiagonalstrike: "m:strikeTLBR",
  horizontalstrike: "m:strikeH",
};

function enclosed(node: Element, ctx: Context): OmmlNode[] {
  const inner = row(kids(node), ctx);
  const notation = (node.getAttribute("notation") ?? "").split(/\s+/);
  const strikes = notation.filter((n) => n in STRIKES).map((n) => val(STRIKES[n], "1"));
  const boxed = notation.includes("box");
  if (!boxed && strikes.length === 0) return inner;
  const hidden = boxed ? [] : ["m:hideTop", "m:hideBot", "m:hideLeft", "m:hideRight"].map((h) => val(h, "1"));
  return [el("m:borderBox", null, [el("m:borderBoxPr", null, [...hidden, ...strikes]), arg("m:e", inner)])];
}

/** One MathML element's OMML. */
function convert(node: Element, ctx: Context): OmmlNode[] {
  const name = tag(node);
  switch (name) {
    case "math":
    case "mrow":
    case "mstyle":
    case "mpadded":
    case "mtd": {
      // An empty group ({} before a relation, as in aligned lines) keeps a zero-width mark:
      // LibreOffice otherwise shows the relation's missing left side as a placeholder.
      if (name === "mrow" && node.hasAttribute(BRACKETS_OPEN)) return [bracketed(node, ctx)];
      if (name === "mrow" && node.childNodes.length === 0) return [run("\u200b", "p", ctx)];
      const color = node.getAttribute("mathcolor");
      const inner = color ? { ...ctx, color: cssColor(color) ?? ctx.color } : ctx;
      return row(kids(node), inner);
    }
    case "semantics":
      return node.firstElementChild ? convert(node.firstElementChild, ctx) : [];
    case "mi":
    case "mn":
    case "mo":
    case "mtext":
    case "ms": {
      // KaTeX's \overset and \mathop put whole expressions inside a token.
      if (node.children.length > 0) return row(kids(node), ctx);
      const t = (node.textContent ?? "").replace(INVISIBLE, "");
      if (t === "") return [];
      if (name === "mtext") return [run(t, "nor", ctx)];
      if (name === "mi") return [tokenRun(node, t, [...t].length > 1 ? "p" : null, ctx)];
      return [tokenRun(node, t, name === "mo" ? "p" : null, ctx)];
    }
    case "mspace":
      return space(node, ctx);
    case "mfrac": {
      const [num, den] = kids(node);
      if (!num || !den) throw new UnknownMathml(name);
      const props = zeroThickness(node.getAttribute("linethickness"))
        ? [el("m:fPr", null, [val("m:type", "noBar")])]
        : [];
      return [el("m:f", null, [...props, arg("m:num", convert(num, ctx)), arg("m:den", convert(den, ctx))])];
    }
    case "msqrt":
      return [
        el("m:rad", null, [
          el("m:radPr", null, [val("m:degHide", "1")]),
          arg("m:deg", []),
          arg("m:e", row(kids(node), ctx)),
        ]),
      ];
    case "mroot": {
      const [base, degree] = kids(node);
      if (!base || !degree) throw new UnknownMathml(name);
      return [el("m:rad", null, [arg("m:deg", convert(degree, ctx)), arg("m:e", convert(base, ctx))])];
    }
    case "msub":
    case "msup":
    case "msubsup":
      return scripts(node, ctx);
    case "munder":
    case "mover":
    case "munderover":
      return underOver(node, ctx);
    case "mtable":
      return matrix(node, ctx);
    case "mphantom":
      return [el("m:phant", null, [el("m:phantPr", null, [val("m:show", "0")]), arg("m:e", row(kids(node), ctx))])];
    case "menclose":
      return enclosed(node, ctx);
    default:
      throw new UnknownMathml(name);
  }
}

const NAMED_COLORS: Record<string, string> = {
  red: "FF0000",
  green: "008000",
  blue: "0000FF",
  black: "000000",
  white: "FFFFFF",
  gray: "808080",
  grey: "808080",
  orange: "FFA500",
  purple: "800080",
  magenta: "FF00FF",
  cyan: "00FFFF",
  yellow: "FFFF00",
  brown: "A52A2A",
};

/** A colour as Word writes it (six hex digits), from a CSS name or #rgb / #rrggbb. */
function cssColor(color: string): string | undefined {
  const c = color.trim().toLowerCase();
  if (/^#[0-9a-f]{6}$/.test(c)) return c.slice(1).toUpperCase();
  if (/^#[0-9a-f]{3}$/.test(c))
    return Array.from(c.slice(1), (d) => d + d)
      .join("")
      .toUpperCase();
  return NAMED_COLORS[c];
}

const isLineBreak = (node: Element) => tag(node) === "mspace" && node.getAttribute("linebreak") === "newline";

/**
 * The lines of a formula's MathML (`math`) as OMML, each the content of one m:oMath; split only
 * where the top row breaks the line (`\\` outside an environment). Null when some part of it is
 * MathML this converter does not know.
 */
export function mathmlToOmml(math: Element): OmmlNode[][] | null {
  try {
    const semantics =
      math.firstElementChild && tag(math.firstElementChild) === "semantics" ? math.firstElementChild : math;
    let top = semantics === math ? kids(math) : semantics.firstElementChild ? [semantics.firstElementChild] : [];
    if (top.length === 1 && tag(top[0]) === "mrow") top = kids(top[0]);
    const lines: Element[][] = [[]];
    for (const node of top) {
      if (isLineBreak(node)) lines.push([]);
      else lines[lines.length - 1].push(node);
    }
    const out = lines.map((line) => row(line, {}));
    return out.some((line) => line.length > 0) ? out : null;
  } catch (e) {
    if (e instanceof UnknownMathml) return null;
    throw e;
  }
}

// SVG text scanned for what it draws and what it may embed, without parsing it into a tree: the page's half of check_svg in native/src/lib/image_limits.cc.

/** What an SVG document is refused for, if anything. */
export type SvgVerdict =
  | "fine"
  | "declaresEntities" // a DOCTYPE with an internal subset, or an ENTITY declaration
  | "tooManyElements" // more than the limit drawn, counting what each `<use>` repeats
  | "circular"; // a `<use>` that draws itself, directly or not

const NONE = -1;

const isSpace = (c: string): boolean => c === " " || c === "\t" || c === "\n" || c === "\r";
const endsName = (c: string): boolean => isSpace(c) || c === ">" || c === "/" || c === "=";

const NAMED: Readonly<Record<string, string>> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'" };

// The leading digits of `text` in `radix` (none: 0), as the host's strtoul reads them.
function leadingNumber(text: string, radix: number): number {
  const digits = (radix === 16 ? /^[0-9a-f]*/i : /^[0-9]*/).exec(text)?.[0] ?? "";
  return digits === "" ? 0 : parseInt(digits, radix);
}

// The entity and character references of an attribute value replaced, so "&#35;a" is "#a".
function unescaped(v: string): string {
  if (!v.includes("&")) return v;
  let out = "";
  for (let i = 0; i < v.length; i++) {
    const semi = v[i] === "&" ? v.indexOf(";", i) : NONE;
    if (semi === NONE) {
      out += v[i];
      continue;
    }
    const ref = v.slice(i + 1, semi);
    if (ref.startsWith("#")) {
      const hex = ref[1] === "x" || ref[1] === "X";
      const code = leadingNumber(ref.slice(hex ? 2 : 1), hex ? 16 : 10);
      // Only ASCII matters for ids and references here; anything else stays a placeholder.
      out += code < 0x80 ? String.fromCharCode(code) : "\x80";
    } else {
      out += Object.hasOwn(NAMED, ref) ? NAMED[ref] : "";
    }
    i = semi;
  }
  return out;
}

function localName(name: string): string {
  return name.slice(name.lastIndexOf(":") + 1);
}

// "#name", with spaces around, names an element of this document; anything else draws nothing.
function reference(v: string): string {
  const text = v.replace(/^[ \t\n\r]+|[ \t\n\r]+$/g, "");
  return text.startsWith("#") ? text.slice(1) : "";
}

/**
 * True of text that may name a data: address: spelled out (the tabs and line breaks an address
 * may hold inside aside) or behind a CSS escape.
 */
export const MAY_NAME_DATA = /d[\t\n\r]*a[\t\n\r]*t[\t\n\r]*a[\t\n\r]*:|\\/i;

// A forward scan of the markup: elements in document order with their parents and the id each
// reference draws, the first element of each id, whether anything declared entities, and the
// attribute values, style sheets and style-sheet instructions that may embed an image. It stops
// once more elements are written than `cap`: every one of them is drawn at least once.
class SvgScan {
  readonly parents: number[] = [];
  readonly targets: string[] = [];
  readonly ids = new Map<string, number>();
  readonly embedded: string[] = [];
  entities = false;
  private readonly open: number[] = [];
  // The style element open at the moment and where its text begins.
  private style: { index: number; from: number } | null = null;

  constructor(
    private readonly t: string,
    private readonly cap: number,
  ) {}

  run(): void {
    for (let at = this.t.indexOf("<"); at !== NONE; at = this.t.indexOf("<", at)) {
      at = this.markup(at);
      if (at === NONE || this.entities || this.parents.length > this.cap) break;
    }
    // A style sheet the text ends inside still applies.
    if (this.style !== null) this.styleText(this.style.from, this.t.length);
  }

  // Reads the markup at `at` (a '<'); gives where the scan goes on, NONE at the end.
  private markup(at: number): number {
    const t = this.t;
    if (t.startsWith("<!--", at)) return this.skipPast(at, "-->");
    if (t.startsWith("<![CDATA[", at)) return this.skipPast(at, "]]>");
    if (t.startsWith("<?", at)) return this.instruction(at);
    if (t.startsWith("<!", at)) return this.declaration(at);
    if (t.startsWith("</", at)) {
      const closed = this.open.pop();
      if (this.style !== null && closed === this.style.index) this.styleText(this.style.from, at);
      return this.skipPast(at, ">");
    }
    return this.startTag(at);
  }

  // A style sheet's text, its CDATA markers and references undone, kept when it may embed an image.
  private styleText(from: number, to: number): void {
    this.style = null;
    const text = unescaped(this.t.slice(from, to).replace(/<!\[CDATA\[|\]\]>/g, ""));
    if (MAY_NAME_DATA.test(text)) this.embedded.push(text);
  }

  // "<?xml-stylesheet href='…'?>" applies a style sheet, which may embed images: an instruction
  // that may name one is kept, references undone as the web view reads its pseudo-attributes.
  private instruction(at: number): number {
    const end = this.skipPast(at, "?>");
    const text = unescaped(this.t.slice(at, end === NONE ? this.t.length : end));
    if (MAY_NAME_DATA.test(text)) this.embedded.push(text);
    return end;
  }

  private skipPast(at: number, end: string): number {
    const found = this.t.indexOf(end, at + 1);
    return found === NONE ? NONE : found + end.length;
  }

  // "<!DOCTYPE …>" is fine without an internal subset ("[ … ]"); any other declaration here ("<!ENTITY") is one.
  private declaration(at: number): number {
    const t = this.t;
    if (!t.startsWith("DOCTYPE", at + 2)) {
      this.entities = true;
      return NONE;
    }
    let quote = "";
    for (let i = at + 9; i < t.length; i++) {
      const c = t[i];
      if (quote) {
        if (c === quote) quote = "";
      } else if (c === '"' || c === "'") {
        quote = c;
      } else if (c === "[") {
        this.entities = true;
        return NONE;
      } else if (c === ">") {
        return i + 1;
      }
    }
    return NONE;
  }

  private startTag(at: number): number {
    const t = this.t;
    let i = at + 1;
    while (i < t.length && !endsName(t[i])) i++;
    const name = localName(t.slice(at + 1, i));
    if (name === "") return at + 1; // a stray '<' in text
    const refers = name === "use" || name === "feImage";
    let id = "";
    let target = "";
    for (;;) {
      while (i < t.length && isSpace(t[i])) i++;
      if (i >= t.length) return NONE;
      if (t[i] === ">" || t.startsWith("/>", i)) break;
      const nameAt = i;
      while (i < t.length && !endsName(t[i])) i++;
      const attr = t.slice(nameAt, i);
      while (i < t.length && isSpace(t[i])) i++;
      if (i >= t.length || t[i] !== "=") {
        if (attr === "") i++; // a stray character: step over it
        continue;
      }
      i++;
      while (i < t.length && isSpace(t[i])) i++;
      if (i >= t.length || (t[i] !== '"' && t[i] !== "'")) continue;
      const close = t.indexOf(t[i], i + 1);
      if (close === NONE) return NONE;
      const value = unescaped(t.slice(i + 1, close));
      i = close + 1;
      if (attr === "id") id = value;
      if (refers && localName(attr) === "href") target = reference(value);
      if (MAY_NAME_DATA.test(value)) this.embedded.push(value);
    }
    const index = this.parents.length;
    this.parents.push(this.open.length === 0 ? NONE : this.open[this.open.length - 1]);
    this.targets.push(target);
    if (id !== "" && !this.ids.has(id)) this.ids.set(id, index); // the first of an id is the one found
    if (t[i] === ">") {
      this.open.push(index);
      if (name === "style") this.style = { index, from: i + 1 };
      return i + 1;
    }
    return i + 2;
  }
}

// What all elements draw: each itself, its children and its reference's target, saturated above
// `cap`. Post-order over the graph of both, without recursion (nesting may be deep).
function countDrawn(scan: SvgScan, cap: number): number | "circular" {
  const n = scan.parents.length;
  const next: number[][] = Array.from({ length: n }, () => []);
  const tops: number[] = [];
  for (let i = 0; i < n; i++) {
    const parent = scan.parents[i];
    (parent === NONE ? tops : next[parent]).push(i);
    const to = scan.targets[i] === "" ? undefined : scan.ids.get(scan.targets[i]);
    if (to !== undefined) next[i].push(to);
  }
  const UNSEEN = 0;
  const OPEN = 1;
  const DONE = 2;
  const state = new Uint8Array(n);
  const drawn = new Float64Array(n).fill(1);
  const stack: [number, number][] = []; // element, next edge to follow
  let total = 0;
  for (const top of tops) {
    stack.push([top, 0]);
    state[top] = OPEN;
    while (stack.length > 0) {
      const frame = stack[stack.length - 1];
      const at = frame[0];
      if (frame[1] < next[at].length) {
        const to = next[at][frame[1]++];
        if (state[to] === OPEN) return "circular";
        if (state[to] === UNSEEN) {
          state[to] = OPEN;
          stack.push([to, 0]);
        }
        continue;
      }
      for (const to of next[at]) drawn[at] = Math.min(cap + 1, drawn[at] + drawn[to]);
      state[at] = DONE;
      stack.pop();
    }
    total = Math.min(cap + 1, total + drawn[top]);
  }
  return total;
}

/** What an SVG draws, and the texts in it that may embed other images. */
export interface SvgMeasure {
  verdict: SvgVerdict;
  /** Elements drawn, counting what each `<use>` repeats (past the limit: the limit and one). */
  drawn: number;
  /** Attribute values, style sheets and style-sheet instructions that name a data: address or hold a CSS escape, references undone. */
  embedded: string[];
}

/**
 * Counts the elements an SVG draws by scanning its text, following `<use>` and `<feImage>`
 * references to elements of the same document.
 */
export function measureSvg(text: string, maxElements: number): SvgMeasure {
  const scan = new SvgScan(text, maxElements);
  scan.run();
  const { embedded } = scan;
  if (scan.entities) return { verdict: "declaresEntities", drawn: scan.parents.length, embedded };
  if (scan.parents.length > maxElements) return { verdict: "tooManyElements", drawn: maxElements + 1, embedded };
  const drawn = countDrawn(scan, maxElements);
  if (drawn === "circular") return { verdict: "circular", drawn: scan.parents.length, embedded };
  return { verdict: drawn > maxElements ? "tooManyElements" : "fine", drawn, embedded };
}

/** The verdict of `measureSvg`. */
export function checkSvg(text: string, maxElements: number): SvgVerdict {
  return measureSvg(text, maxElements).verdict;
}

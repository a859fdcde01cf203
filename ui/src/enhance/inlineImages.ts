// Images written into the document as data: addresses, held to the image limits before the web view decodes them.
import { message, type Message } from "../i18n";
import { IMAGE_LIMITS, rasterSize } from "./imageLimits";
import { measureSvg } from "./svgCount";

/** Why an inline image is not shown: too many bytes, pixels or SVG elements, or an address that decodes to nothing. */
export type InlineRefusal = "bytes" | "pixels" | "svg" | "undecodable";

/** What a data: address holds: its media type (lower case, no parameters) and its bytes, one character each. */
interface InlineImage {
  mime: string;
  bytes: string;
}

// Without the spaces and controls a browser takes off an address's ends.
function trimmed(text: string): string {
  let start = 0;
  let end = text.length;
  while (start < end && text.charCodeAt(start) <= 0x20) start++;
  while (end > start && text.charCodeAt(end - 1) <= 0x20) end--;
  return text.slice(start, end);
}

// A data: address as the browser reads it (tabs and line breaks dropped, spaces and controls off its ends); null for any other.
function dataAddress(ref: string): string | null {
  const url = trimmed(ref.replace(/[\t\n\r]/g, ""));
  return /^data:/i.test(url) ? url : null;
}

const hexValue = (c: number): number =>
  c >= 0x30 && c <= 0x39 ? c - 0x30 : c >= 0x41 && c <= 0x46 ? c - 0x37 : c >= 0x61 && c <= 0x66 ? c - 0x57 : -1;

// A byte array as a string of one character a byte, in slices the argument list can take.
function byteString(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let at = 0; at < bytes.length; at += 0x2000) parts.push(String.fromCharCode(...bytes.subarray(at, at + 0x2000)));
  return parts.join("");
}

// The bytes the text stands for: its UTF-8, with each "%XX" one byte (a "%" without two hex digits stays).
function percentDecoded(text: string): string {
  // ASCII: the engine's own unescape (many times faster), with "%u", which it alone reads (as UTF-16), kept as written.
  if (!/[^\0-\x7f]/.test(text)) return text.includes("%") ? unescape(text.replace(/%(?=u)/gi, "%25")) : text;
  const utf8 = new TextEncoder().encode(text);
  const out = new Uint8Array(utf8.length);
  let n = 0;
  for (let i = 0; i < utf8.length; i++) {
    const hi = utf8[i] === 0x25 && i + 2 < utf8.length ? hexValue(utf8[i + 1]) : -1;
    const lo = hi < 0 ? -1 : hexValue(utf8[i + 2]);
    if (lo < 0) {
      out[n++] = utf8[i];
      continue;
    }
    out[n++] = hi * 16 + lo;
    i += 2;
  }
  return byteString(out.subarray(0, n));
}

// Base64 as the web view takes it: white space skipped, the URL-safe letters ("-", "_") too. Null when it is not base64.
function base64Decoded(text: string): string | null {
  try {
    return atob(
      text
        .replace(/[\t\n\f\r ]+/g, "")
        .replace(/-/g, "+")
        .replace(/_/g, "/"),
    );
  } catch {
    return null;
  }
}

// The media type and bytes of a data: address as `dataAddress` gives it, read as the browser
// reads one: the fragment left off, the body percent-decoded and then, under ";base64",
// base64-decoded. Null when it does not decode.
function decoded(url: string): InlineImage | null {
  const comma = url.indexOf(",");
  if (comma < 0) return null;
  const hash = url.indexOf("#", comma);
  const body = percentDecoded(url.slice(comma + 1, hash < 0 ? url.length : hash));
  const meta = url.slice(5, comma).trim();
  const base64 = /; *base64$/i.test(meta);
  const mime = meta.split(";")[0].trim().toLowerCase();
  const bytes = base64 ? base64Decoded(body) : body;
  return bytes === null ? null : { mime, bytes };
}

// The addresses of a CSS value: its strings (as the browser writes url() and image-set() back) and bare url()s.
const CSS_ADDRESS = /"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)'|url\(\s*([^"'\s)][^\s)]*)\s*\)/gi;

function cssUnescaped(text: string): string {
  return text.replace(
    /\\([0-9a-f]{1,6})[ \t\n]?|\\([\s\S])/gi,
    (_, hex: string | undefined, char: string | undefined) => {
      if (hex === undefined) return char ?? "";
      const code = parseInt(hex, 16);
      return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : "\ufffd";
    },
  );
}

/** The strings and url() addresses of CSS text, its escapes undone. */
export function cssAddresses(css: string): string[] {
  return Array.from(css.matchAll(CSS_ADDRESS), (m) => cssUnescaped(m[1] ?? m[2] ?? m[3] ?? ""));
}

/** The candidates of a srcset: its runs without white space, commas at their ends aside. */
export function srcsetCandidates(srcset: string): string[] {
  return srcset.split(/[\t\n\f\r ]+/).map((run) => run.replace(/^,+|,+$/g, ""));
}

// The other texts the web view may read the same bytes as: UTF-16 of either byte order when they
// hold a zero byte (every '<' of UTF-16 takes one, so without one UTF-16 has no markup), and
// ISO-2022-JP when they hold an escape byte, whose escape sequences may split a name that the
// decoded text has whole ("<us\x1B(Be" is "<use").
function otherReadings(bytes: string): string[] {
  const encodings = [
    ...(bytes.includes("\0") ? ["utf-16le", "utf-16be"] : []),
    ...(bytes.includes("\x1b") ? ["iso-2022-jp"] : []),
  ];
  if (encodings.length === 0) return [];
  const array = Uint8Array.from(bytes, (c) => c.charCodeAt(0));
  return encodings.map((encoding) => new TextDecoder(encoding).decode(array));
}

// What an image and everything it embeds may still take: the web view draws an SVG's embedded
// images (measured: <image>, <feImage>, an <img> or a CSS background in a <foreignObject>, a
// style sheet's url(), behind an escape too) with it, so they all count as the one image.
interface Allowance {
  pixels: number;
  elements: number;
}

// How deep images may embed images; deeper ones are refused rather than followed.
const EMBEDDING_DEPTH = 4;

// The data: addresses the embedding texts of an SVG may name, read every way they could be: a
// whole value (href, src), a candidate of a srcset, a CSS string or url(), escapes undone first
// or not. Only those with a comma: "data:" alone in a title names nothing.
function embeddedAddresses(texts: string[]): Set<string> {
  const found = new Set<string>();
  const note = (candidate: string) => {
    const url = dataAddress(candidate);
    if (url !== null && url.includes(",")) found.add(url);
  };
  for (const text of texts) {
    note(text);
    srcsetCandidates(text).forEach(note);
    cssAddresses(text).forEach(note);
    cssAddresses(cssUnescaped(text)).forEach(note);
  }
  return found;
}

function svgRefusal(bytes: string, left: Allowance, depth: number): InlineRefusal | null {
  let drawn = 0;
  const embedding: string[] = [];
  for (const text of [bytes, ...otherReadings(bytes)]) {
    const measured = measureSvg(text, left.elements);
    if (measured.verdict !== "fine") return "svg";
    drawn = Math.max(drawn, measured.drawn);
    embedding.push(...measured.embedded);
  }
  left.elements -= drawn;
  return embeddedRefusal(embedding, left, depth);
}

// The images `texts` of an image at `depth` name, each taking from what is left.
function embeddedRefusal(texts: string[], left: Allowance, depth: number): InlineRefusal | null {
  for (const address of embeddedAddresses(texts)) {
    const image = decoded(address);
    if (image === null || depth === EMBEDDING_DEPTH) return "svg";
    const refused = refusalOf(image, left, depth + 1);
    if (refused !== null) return refused;
  }
  return null;
}

// Takes what the image needs from `left`; the reason when that is more than is left.
function refusalOf(image: InlineImage, left: Allowance, depth: number): InlineRefusal | null {
  if (image.bytes.length > IMAGE_LIMITS.maxBytes) return "bytes";
  const size = rasterSize(image.bytes);
  if (size !== null) {
    left.pixels -= size.width * size.height;
    if (left.pixels < 0) return "pixels";
  }
  // Only an image of this type is drawn as SVG (measured in the web view: text/xml, no type or
  // image/png are not), and only a sheet of this type is applied: a sheet an SVG imports draws
  // its images with it.
  if (image.mime === "image/svg+xml") return svgRefusal(image.bytes, left, depth);
  if (image.mime === "text/css") return embeddedRefusal([image.bytes], left, depth);
  return null;
}

/**
 * Why the web view must not decode the image at `address`, or null when it may: the bounds the
 * host holds local images to (bytes; the pixels a raster header declares, whatever the type
 * says; an SVG's elements drawn, entities refused), an SVG counting with it the images it
 * embeds and those of the style sheets it imports. An address that does not decode is refused too: the web view could show nothing of
 * it. Null for anything but a data: address.
 */
export function inlineImageRefusal(address: string): InlineRefusal | null {
  const url = dataAddress(address);
  if (url === null) return null;
  const image = decoded(url);
  if (image === null) return "undecodable";
  return refusalOf(image, { pixels: IMAGE_LIMITS.maxPixels, elements: IMAGE_LIMITS.maxSvgElements }, 0);
}

/**
 * About the first `count` bytes of the image at a data: address, one character each, decoded as
 * `inlineImageRefusal` decodes the whole: enough for a header without decoding a large image.
 * Null for any other address, or one whose beginning does not decode.
 */
export function inlineImageHead(address: string, count: number): string | null {
  const url = dataAddress(address);
  const comma = url === null ? -1 : url.indexOf(",");
  if (url === null || comma < 0) return null;
  const base64 = /; *base64$/i.test(url.slice(5, comma).trim());
  // Three characters a byte at most (a percent escape); an escape cut at the end is left out.
  const body = percentDecoded(
    url
      .slice(comma + 1, comma + 1 + count * 3)
      .replace(/#.*$/s, "")
      .replace(/%[0-9a-f]?$/i, ""),
  );
  if (!base64) return body.slice(0, count);
  const letters = body.replace(/[\t\n\f\r ]+/g, "");
  return base64Decoded(letters.slice(0, letters.length - (letters.length % 4)));
}

const SHOWN_ADDRESS_CHARS = 48;

/** What the reader is told in place of a refused inline image: the reason and the address's beginning. */
export function inlineRefusalText(ref: string, refusal: InlineRefusal, say: (m: Message) => string): string {
  const address = ref.trim();
  const detail = address.length > SHOWN_ADDRESS_CHARS ? `${address.slice(0, SHOWN_ADDRESS_CHARS)}…` : address;
  return refusal === "undecodable"
    ? `${say(message("imgMissing"))}: ${detail}`
    : say(message("hostImageTooLarge", { detail }));
}

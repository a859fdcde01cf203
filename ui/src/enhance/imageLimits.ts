// How much an image may ask of the page, and the sizes raster headers declare: the page's half of native/src/lib/image_limits.
//
// Images are byte strings here: one character per byte (0–255), as a data address decodes to.

/**
 * The bounds an image is held to: the host's `ImageLimits` in native/src/lib/image_limits.hh,
 * which holds local images to them. A test reads both files, so the two cannot drift apart.
 */
export const IMAGE_LIMITS = {
  /** Bytes an image may have (64 MiB). */
  maxBytes: 64 * 1024 * 1024,
  /** Pixels a raster image may declare (width × height): some 400 MB decoded. */
  maxPixels: 100_000_000,
  /** Elements an SVG may draw, each `<use>` counting again everything its target draws. */
  maxSvgElements: 50_000,
} as const;

export interface ImageSize {
  width: number;
  height: number;
}

const be16 = (b: string, at: number): number => ((b.charCodeAt(at) << 8) | b.charCodeAt(at + 1)) >>> 0;
const be32 = (b: string, at: number): number => be16(b, at) * 0x10000 + be16(b, at + 2);
const le16 = (b: string, at: number): number => (b.charCodeAt(at) | (b.charCodeAt(at + 1) << 8)) >>> 0;
const le24 = (b: string, at: number): number => le16(b, at) + b.charCodeAt(at + 2) * 0x10000;
const le32 = (b: string, at: number): number => le16(b, at) + le16(b, at + 2) * 0x10000;

function pngSize(b: string): ImageSize | null {
  // Signature, then the IHDR chunk: length, type, width, height.
  if (b.length < 24 || b.slice(12, 16) !== "IHDR") return null;
  return { width: be32(b, 16), height: be32(b, 20) };
}

// The frame header (SOF0 to SOF15, less the markers that share the range) gives the size;
// everything before it is a segment with its own length.
function jpegSize(b: string): ImageSize | null {
  let at = 2;
  while (at + 4 <= b.length) {
    if (b.charCodeAt(at) !== 0xff) return null;
    const marker = b.charCodeAt(at + 1);
    if (marker === 0xff) {
      at += 1; // fill byte
      continue;
    }
    if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
      at += 2; // no length
      continue;
    }
    if (marker === 0xd9 || marker === 0xda) return null; // end, or scan data with no frame
    const length = be16(b, at + 2);
    const frame = marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
    if (frame) {
      if (length < 7 || at + 9 > b.length) return null;
      return { width: be16(b, at + 7), height: be16(b, at + 5) };
    }
    at += 2 + length;
  }
  return null;
}

// The logical screen, grown by the first frame where it is larger: decoders size the canvas to fit that frame.
function gifSize(b: string): ImageSize | null {
  if (b.length < 10) return null;
  const size = { width: le16(b, 6), height: le16(b, 8) };
  if (b.length < 13) return size;
  let at = 13;
  const flags = b.charCodeAt(10);
  if (flags & 0x80) at += 3 << ((flags & 7) + 1);
  while (at < b.length && b.charCodeAt(at) === 0x21) {
    // Extension blocks: label, then sub-blocks to a zero.
    at += 2;
    while (at < b.length && b.charCodeAt(at) !== 0) at += 1 + b.charCodeAt(at);
    at += 1;
  }
  if (at + 9 <= b.length && b.charCodeAt(at) === 0x2c) {
    size.width = Math.max(size.width, le16(b, at + 1) + le16(b, at + 5));
    size.height = Math.max(size.height, le16(b, at + 3) + le16(b, at + 7));
  }
  return size;
}

// Lossy ("VP8 "), lossless ("VP8L") and extended ("VP8X", with the canvas size) headers.
function webpSize(b: string): ImageSize | null {
  if (b.length < 30) return null;
  const chunk = b.slice(12, 16);
  if (chunk === "VP8 ") return { width: le16(b, 26) & 0x3fff, height: le16(b, 28) & 0x3fff };
  if (chunk === "VP8L") {
    const bits = le32(b, 21);
    return { width: (bits & 0x3fff) + 1, height: (Math.floor(bits / 0x4000) & 0x3fff) + 1 };
  }
  if (chunk === "VP8X") return { width: le24(b, 24) + 1, height: le24(b, 27) + 1 };
  return null;
}

function bmpSize(b: string): ImageSize | null {
  if (b.length < 26) return null;
  if (le32(b, 14) === 12) return { width: le16(b, 18), height: le16(b, 20) }; // the old OS/2 header
  const height = le32(b, 22) | 0; // negative: stored top-down
  return { width: le32(b, 18), height: Math.abs(height) };
}

/**
 * The size a PNG, JPEG, GIF, WebP or BMP declares, recognised by its signature (the web view
 * decodes what the bytes are, whatever the address calls them). Null for other bytes, or a
 * header cut short (nothing the web view could decode either).
 */
export function rasterSize(b: string): ImageSize | null {
  if (b.startsWith("\x89PNG\r\n\x1a\n")) return pngSize(b);
  if (b.startsWith("\xff\xd8\xff")) return jpegSize(b);
  if (b.startsWith("GIF87a") || b.startsWith("GIF89a")) return gifSize(b);
  if (b.length >= 12 && b.startsWith("RIFF") && b.slice(8, 12) === "WEBP") return webpSize(b);
  if (b.startsWith("BM")) return bmpSize(b);
  return null;
}

// Looks inside exported files with outside tools: a PNG maker, pdfinfo, pdftoppm pages, unzip.
import { execFileSync } from "node:child_process";
import { crc32, deflateSync } from "node:zlib";

/** A PNG of `width` × `height`: a dark frame 4 px wide around a white field, so it is visibly inked. */
export function framedPng(width: number, height: number): Buffer {
  const row = (y: number) => {
    const line = Buffer.alloc(1 + width * 3, 255);
    line[0] = 0;
    for (let x = 0; x < width; x++) {
      if (x < 4 || y < 4 || x >= width - 4 || y >= height - 4) line.fill(30, 1 + x * 3, 4 + x * 3);
    }
    return line;
  };
  const raw = Buffer.concat(Array.from({ length: height }, (_, y) => row(y)));
  const chunk = (type: string, data: Buffer) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc32(body), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

/** A PNG as a data URL. */
export function pngDataUrl(png: Buffer): string {
  return `data:image/png;base64,${png.toString("base64")}`;
}

/** What pdfinfo says: the page count and each page's size line ("595.5 x 842.25 pts (A4)"). */
export function pdfInfo(path: string): { pages: number; sizes: string[] } {
  const first = execFileSync("pdfinfo", [path], { encoding: "utf8" });
  const pages = Number(/^Pages:\s+(\d+)$/m.exec(first)?.[1] ?? NaN);
  const all = execFileSync("pdfinfo", ["-f", "1", "-l", String(pages), path], { encoding: "utf8" });
  const sizes = [...all.matchAll(/^Page\s+\d+ size:\s+(.+)$/gm)].map((m) => m[1].trim());
  return { pages, sizes };
}

/** One page rendered in grey levels by pdftoppm. */
export interface GreyPage {
  width: number;
  height: number;
  /** One byte per pixel, 0 black … 255 white. */
  pixels: Buffer;
}

/** Renders page `page` (from 1) at `dpi`. */
export function renderPage(path: string, page: number, dpi: number): GreyPage {
  const out = execFileSync("pdftoppm", ["-f", String(page), "-l", String(page), "-r", String(dpi), "-gray", path], {
    maxBuffer: 256 * 1024 * 1024,
  });
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(out.subarray(0, 40).toString("latin1"));
  if (!header) throw new Error("pdftoppm gave no grey image");
  const [whole, w, h] = header;
  return { width: Number(w), height: Number(h), pixels: out.subarray(whole.length) };
}

/** How many pixels in the box [x0, x1) × [y0, y1) are darker than `level`. */
export function darkPixels(page: GreyPage, box: { x0: number; y0: number; x1: number; y1: number }, level = 160): number {
  let n = 0;
  for (let y = Math.max(0, box.y0); y < Math.min(page.height, box.y1); y++) {
    for (let x = Math.max(0, box.x0); x < Math.min(page.width, box.x1); x++) {
      if (page.pixels[y * page.width + x] < level) n++;
    }
  }
  return n;
}

/** One part of a zip file (a .docx), read with Debian's unzip. */
export function zipPart(path: string, name: string): string {
  return execFileSync("unzip", ["-p", path, name], { encoding: "utf8", maxBuffer: 64 * 1024 * 1024 });
}

/** The names in a zip file. */
export function zipNames(path: string): string[] {
  return execFileSync("unzip", ["-Z1", path], { encoding: "utf8" }).split("\n").filter(Boolean);
}

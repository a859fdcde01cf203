// Pictures for documents and a look inside exported files with an outside tool: a PNG maker, unzip.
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

/** One part of a zip file (a .docx), read with Debian's unzip. */
export function zipPart(path: string, name: string): string {
  return execFileSync("unzip", ["-p", path, name], { encoding: "utf8", maxBuffer: 64 * 1024 * 1024 });
}

/** The names in a zip file. */
export function zipNames(path: string): string[] {
  return execFileSync("unzip", ["-Z1", path], { encoding: "utf8" }).split("\n").filter(Boolean);
}

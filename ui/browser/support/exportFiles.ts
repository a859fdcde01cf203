// Pictures for documents and a look inside exported files with an outside tool: a PNG maker, unzip.
import { execFileSync } from "node:child_process";
import { encodePng } from "../../../testdata/png.mjs";

/** A PNG of `width` × `height`: a dark frame 4 px wide around a white field, so it is visibly inked. */
export function framedPng(width: number, height: number): Buffer {
  const inFrame = (x: number, y: number) => x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
  return encodePng(width, height, (x, y) => (inFrame(x, y) ? [30, 30, 30] : [255, 255, 255]));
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

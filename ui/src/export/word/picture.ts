// Pictures: the image's bytes as a data URL, its shown size, and the centred paragraph holding it.
import { AlignmentType, ImageRun, Paragraph } from "docx";
import { framed, PAGE_FRAME, type BlockFrame } from "./frame";
import { xmlText } from "./xmlText";

/** Widest picture in the document, in CSS pixels; wider ones are scaled down. */
export const MAX_PICTURE_WIDTH = 560;
/** Size assumed for an image that reports none. */
export const DEFAULT_NATURAL_WIDTH = 560;
export const DEFAULT_NATURAL_HEIGHT = 360;

/** A picture ready for Word: its bytes, their format, and its size in CSS pixels. */
export interface PictureData {
  bytes: Uint8Array;
  type: "png" | "jpg" | "gif" | "bmp";
  width: number;
  height: number;
}

/** The shown size: at most 560 wide, the height following the natural ratio, both rounded. */
export function pictureSize(naturalWidth: number, naturalHeight: number): { width: number; height: number } {
  const w = naturalWidth > 0 ? naturalWidth : DEFAULT_NATURAL_WIDTH;
  const h = naturalHeight > 0 ? naturalHeight : DEFAULT_NATURAL_HEIGHT;
  const width = Math.min(MAX_PICTURE_WIDTH, w);
  return { width: Math.round(width), height: Math.round((width * h) / w) };
}

/** The bytes of a base64 data URL; fails for any other kind of data URL. */
export function dataUrlBytes(url: string): Uint8Array {
  const comma = url.indexOf(",");
  if (!url.startsWith("data:") || comma < 0 || !/;base64$/i.test(url.slice(0, comma))) {
    throw new Error("not a base64 data URL");
  }
  const binary = atob(url.slice(comma + 1));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

const SIGNATURES: readonly [PictureData["type"], readonly number[]][] = [
  ["png", [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]],
  ["jpg", [0xff, 0xd8, 0xff]],
  ["gif", [0x47, 0x49, 0x46, 0x38]],
  ["bmp", [0x42, 0x4d]],
];

/** The raster format Word can hold that the bytes start with, or null (SVG, WebP and the like). */
export function rasterType(bytes: Uint8Array): PictureData["type"] | null {
  const hit = SIGNATURES.find(([, sig]) => sig.every((b, i) => bytes[i] === b));
  return hit ? hit[0] : null;
}

function blobToDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      if (typeof reader.result === "string") resolve(reader.result);
      else reject(new Error("unreadable image"));
    };
    reader.onerror = () => reject(reader.error ?? new Error("unreadable image"));
    reader.readAsDataURL(blob);
  });
}

/** The image's `src` as a data URL: kept when it is one, else fetched. */
export async function imageDataUrl(src: string): Promise<string> {
  if (src.startsWith("data:")) return src;
  const response = await fetch(src);
  if (!response.ok) throw new Error(`image answered ${response.status}`);
  return blobToDataUrl(await response.blob());
}

/** Redraws a format Word cannot hold (an SVG, a WebP) as PNG at the given size. */
async function rasterise(url: string, width: number, height: number): Promise<Uint8Array> {
  const img = new Image();
  img.src = url;
  await img.decode();
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("no 2d context");
  ctx.drawImage(img, 0, 0, width, height);
  return dataUrlBytes(canvas.toDataURL("image/png"));
}

/**
 * The image's natural size. An image the page has not loaded yet (a lazy one far below the
 * visible part) reports 0 × 0; its data is decoded here instead, and only an image that can't
 * be decoded at all is left to the default size.
 */
async function naturalSize(img: HTMLImageElement, url: string): Promise<[number, number]> {
  if (img.naturalWidth > 0 && img.naturalHeight > 0) return [img.naturalWidth, img.naturalHeight];
  try {
    const probe = new Image();
    probe.src = url;
    await probe.decode();
    return [probe.naturalWidth, probe.naturalHeight];
  } catch {
    return [img.naturalWidth, img.naturalHeight];
  }
}

/** Reads a document image for Word; fails when it can't be fetched or decoded. */
export async function loadPicture(img: HTMLImageElement): Promise<PictureData> {
  const url = await imageDataUrl(img.getAttribute("src") ?? "");
  const size = pictureSize(...(await naturalSize(img, url)));
  const bytes = dataUrlBytes(url);
  const type = rasterType(bytes);
  if (type) return { bytes, type, ...size };
  return { bytes: await rasterise(url, size.width, size.height), type: "png", ...size };
}

/**
 * A centred paragraph, 120 twips before and after, holding one picture with its alt text (for
 * screen readers and Word's own alt text), placed in the frame.
 */
export function pictureParagraph(picture: PictureData, frame: BlockFrame = PAGE_FRAME, alt = ""): Paragraph {
  return new Paragraph(
    framed(frame, {
      alignment: AlignmentType.CENTER,
      spacing: { before: 120, after: 120 },
      children: [
        new ImageRun({
          type: picture.type,
          data: picture.bytes,
          transformation: { width: picture.width, height: picture.height },
          ...(alt.trim()
            ? { altText: { name: xmlText(alt.trim()).slice(0, 200), description: xmlText(alt.trim()) } }
            : {}),
        }),
      ],
    }),
  );
}

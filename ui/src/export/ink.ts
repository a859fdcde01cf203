// Is a canvas blank? A sparse sample of its pixels decides.

/** The pixel read-back the ink test uses (a 2d context has it). */
export interface PixelReader {
  getImageData(x: number, y: number, w: number, h: number): { readonly data: ArrayLike<number> };
}

/** What the ink test reads: a canvas, or anything with its size and pixel read-back. */
export interface PixelSource {
  readonly width: number;
  readonly height: number;
  getContext(kind: "2d"): PixelReader | null;
}

/** Width of the strip `hasInk` looks at, from the left edge, in canvas pixels. */
export const INK_STRIP_WIDTH = 200;

// Every 10th pixel of a sampled row; a sample is dark below 245 in any colour channel.
const SAMPLE_EVERY_PX = 10;
const LIGHT_LIMIT = 245;
const DARK_SAMPLES_NEEDED = 4;

/**
 * True when the canvas holds visible content: more than 3 dark samples among every 10th pixel of
 * the leftmost 200 pixels of every step-th row (step: a 40th of the shorter side).
 * A canvas whose pixels can't be read counts as inked, so a read failure never hides content.
 */
export function hasInk(canvas: PixelSource): boolean {
  try {
    const { width, height } = canvas;
    const ctx = canvas.getContext("2d");
    if (!ctx) return true;
    const step = Math.max(1, Math.floor(Math.min(width, height) / 40));
    const strip = Math.min(width, INK_STRIP_WIDTH);
    let dark = 0;
    for (let y = 0; y < height; y += step) {
      const row = ctx.getImageData(0, y, strip, 1).data;
      for (let i = 0; i < row.length; i += 4 * SAMPLE_EVERY_PX) {
        if (row[i] < LIGHT_LIMIT || row[i + 1] < LIGHT_LIMIT || row[i + 2] < LIGHT_LIMIT) {
          dark++;
          if (dark >= DARK_SAMPLES_NEEDED) return true;
        }
      }
    }
    return false;
  } catch {
    return true;
  }
}

// PNG encoding of drawn pictures: in a few workers where the engine has them (encoding is most of
// a diagram picture's cost), else on the page's thread.
import { finishCapture, type ElementImage } from "./capture";

/** A picture to encode, and its encoded data URL or the reason it could not be. */
export interface ToEncoder {
  id: number;
  bitmap: ImageBitmap;
}
export type FromEncoder = { id: number; url: string } | { id: number; error: string };

/** Turns a finished drawing at `scale` into a picture; `close` ends what it started. */
export interface PictureEncoder {
  encode(canvas: HTMLCanvasElement, scale: number): Promise<ElementImage>;
  close(): void;
}

/** Encodes on the page's thread. */
export const pageEncoder: PictureEncoder = {
  encode: async (canvas, scale) => finishCapture(canvas, scale),
  close: () => {},
};

/** How many encoding workers a conversion starts at most. */
export const ENCODING_WORKERS = 3;

function startWorker(): Worker | null {
  try {
    return new Worker(new URL("./pictureWorker.ts", import.meta.url), { type: "module" });
  } catch (e) {
    console.warn("[QUEX] Word export: no picture worker, encoding on the page:", e);
    return null;
  }
}

/**
 * Encodes in up to `ENCODING_WORKERS` workers, taken in turn; the page's encoder where workers,
 * offscreen canvases or bitmaps are missing. A worker that fails a picture leaves it to the page.
 * The workers must be closed: printing hangs while a worker is alive.
 */
export function workerEncoder(): PictureEncoder {
  if (
    typeof Worker === "undefined" ||
    typeof OffscreenCanvas === "undefined" ||
    typeof createImageBitmap === "undefined"
  ) {
    return pageEncoder;
  }
  const workers: Worker[] = [];
  const waiting = new Map<number, (message: FromEncoder) => void>();
  let next = 0;
  let closed = false;
  const workerFor = (id: number): Worker | null => {
    if (workers.length < ENCODING_WORKERS) {
      const worker = startWorker();
      if (!worker) return workers[id % Math.max(1, workers.length)] ?? null;
      worker.onmessage = (event: MessageEvent<FromEncoder>) => {
        waiting.get(event.data.id)?.(event.data);
        waiting.delete(event.data.id);
      };
      workers.push(worker);
    }
    return workers[id % workers.length];
  };
  const inWorker = async (canvas: HTMLCanvasElement, scale: number): Promise<ElementImage> => {
    const id = next++;
    const worker = closed ? null : workerFor(id);
    if (!worker) return pageEncoder.encode(canvas, scale);
    const bitmap = await createImageBitmap(canvas);
    const { width, height } = canvas;
    const answer = await new Promise<FromEncoder>((resolve) => {
      waiting.set(id, resolve);
      worker.postMessage({ id, bitmap } satisfies ToEncoder, [bitmap]);
    });
    if ("url" in answer) return { url: answer.url, w: width / scale, h: height / scale };
    if (answer.error === "blank capture") throw new Error(answer.error);
    return pageEncoder.encode(canvas, scale);
  };
  return {
    encode: inWorker,
    close: () => {
      closed = true;
      for (const worker of workers) worker.terminate();
      for (const answer of waiting.values()) answer({ id: -1, error: "closed" });
      waiting.clear();
    },
  };
}

// The picture encoder's worker: a drawn bitmap in, its PNG as a data URL out, so that encoding
// many diagram pictures runs beside the page's thread instead of on it.
import { hasInk, type PixelSource } from "../ink";
import type { FromEncoder, ToEncoder } from "./pictureEncoder";

interface WorkerScope {
  onmessage: ((event: MessageEvent<ToEncoder>) => void) | null;
  postMessage(message: FromEncoder): void;
}

const scope = self as unknown as WorkerScope;

function dataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () =>
      typeof reader.result === "string" ? resolve(reader.result) : reject(new Error("unreadable picture"));
    reader.onerror = () => reject(reader.error ?? new Error("unreadable picture"));
    reader.readAsDataURL(blob);
  });
}

async function encode({ bitmap }: ToEncoder): Promise<string> {
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const ctx = canvas.getContext("2d");
  if (!ctx) throw new Error("no 2d context");
  ctx.drawImage(bitmap, 0, 0);
  bitmap.close();
  if (!hasInk(canvas as unknown as PixelSource)) throw new Error("blank capture");
  return dataUrl(await canvas.convertToBlob({ type: "image/png" }));
}

scope.onmessage = (event) => {
  const { id } = event.data;
  encode(event.data).then(
    (url) => scope.postMessage({ id, url }),
    (e: unknown) => scope.postMessage({ id, error: e instanceof Error ? e.message : String(e) }),
  );
};

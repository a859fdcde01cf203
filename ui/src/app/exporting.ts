// The export buttons: one export at a time, with a busy button and a status line saying what is made.
import { message, type PlainKey } from "../i18n";
import type { ViewerSession } from "./flows";
import type { ExportSource, ViewerServices } from "./services";

/** The toolbar's export actions. */
export type ExportAction = keyof Pick<ViewerServices, "copyAsRichText" | "exportHtml" | "exportWord" | "exportPdf">;

// What the status line says while a file is made; the rich copy is over too soon to say anything.
const BUSY_TEXT: Partial<Record<ExportAction, PlainKey>> = {
  exportHtml: "exportingHtml",
  exportWord: "exportingWord",
  exportPdf: "exportingPdf",
};

/**
 * Runs one export unless one is running already (a second click then does nothing). While it
 * runs the state names it, so its button shows it is busy. When the export leaves the status
 * alone (a cancel), the status it found comes back.
 */
export async function runExportAction(
  viewer: ViewerSession,
  action: ExportAction,
  ctx: () => ExportSource,
): Promise<void> {
  const { store } = viewer;
  const before = store.get();
  if (before.exporting !== null) return;
  const key = BUSY_TEXT[action];
  const busy = key ? message(key) : null;
  store.set(busy ? { exporting: action, status: busy } : { exporting: action });
  try {
    await viewer.deps.services[action](ctx());
  } finally {
    const now = store.get();
    store.set(busy !== null && now.status === busy ? { exporting: null, status: before.status } : { exporting: null });
  }
}

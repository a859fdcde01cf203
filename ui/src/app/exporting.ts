// The export buttons: one export at a time, with a busy button and a status line saying what is made.
import { message, type PlainKey } from "../i18n";
import type { ViewerSession } from "./flows";
import type { ExportContext, ViewerStages } from "./stages";

/** The toolbar's export actions. */
export type ExportStage = keyof Pick<ViewerStages, "copyAsRichText" | "exportToHtml" | "runWordExport" | "runPdfExport">;

// What the status line says while a file is made; the rich copy is over too soon to say anything.
const BUSY_TEXT: Partial<Record<ExportStage, PlainKey>> = {
  exportToHtml: "exportingHtml",
  runWordExport: "exportingWord",
  runPdfExport: "exportingPdf",
};

/**
 * Runs one export unless one is running already (a second click then does nothing). While it
 * runs the state names it, so its button shows it is busy. When the export leaves the status
 * alone (a cancel), the status it found comes back.
 */
export async function runExportAction(viewer: ViewerSession, stage: ExportStage, ctx: () => ExportContext): Promise<void> {
  const { store } = viewer;
  const before = store.get();
  if (before.exporting !== null) return;
  const key = BUSY_TEXT[stage];
  const busy = key ? message(key) : null;
  store.set(busy ? { exporting: stage, status: busy } : { exporting: stage });
  try {
    await viewer.deps.stages[stage](ctx());
  } finally {
    const now = store.get();
    store.set(busy !== null && now.status === busy ? { exporting: null, status: before.status } : { exporting: null });
  }
}

// An export asked for on the command line: open the document, wait until it is fully shown,
// write the file where the command line says, and tell the host how it went.
import { writeHtmlFile, writePdfFile, writeWordFile, type ExportSource } from "../export/actions";
import { errorText, type ExportJob } from "../shell";
import { openFile, type ViewerSession } from "./flows";
import { isSettled } from "./insertion";
import { say } from "../i18n";

/** How often, and how long at most, the article is checked for the end of its enhancement. */
const SETTLE_POLL_MS = 50;
const SETTLE_LIMIT_MS = 120_000;

function settledArticle(): Promise<HTMLElement> {
  const started = Date.now();
  return new Promise((resolve, reject) => {
    const check = () => {
      const article = document.getElementById("qx-content");
      if (article && isSettled(article)) return resolve(article);
      if (Date.now() - started > SETTLE_LIMIT_MS) return reject(new Error("the document was not shown in time"));
      setTimeout(check, SETTLE_POLL_MS);
    };
    check();
  });
}

/** Makes the job's file from the open document; rejects with the reason when it cannot. */
export async function runExportJob(viewer: ViewerSession, job: ExportJob): Promise<void> {
  const { store } = viewer;
  const t0 = performance.now();
  const lap = (what: string) => console.info(`[QUEX] export: ${what} at ${Math.round(performance.now() - t0)} ms`);
  await openFile(viewer, job.input);
  if (!store.get().doc) throw new Error(say(store.get().lang, store.get().status));
  if (viewer.pendingRender) await viewer.pendingRender;
  if (!store.get().renderResult) throw new Error("the document cannot be rendered");
  lap("rendered");
  const article = await settledArticle();
  lap("shown");
  const src: ExportSource = {
    state: store.get(),
    article,
    shell: viewer.deps.shell,
    setStatus: (status) => store.set({ status }),
    target: job.output,
  };
  const make = { pdf: writePdfFile, docx: writeWordFile, html: (s: ExportSource) => writeHtmlFile(s) }[job.format];
  if (!(await make(src, article))) throw new Error("nothing was written");
  lap("written");
}

/** Asks the host for a command-line export and, when there is one, runs it and reports. */
export async function takeExportJob(viewer: ViewerSession): Promise<boolean> {
  const shell = viewer.deps.shell;
  let job: ExportJob | null;
  try {
    job = await shell.invoke("take_export_job", {});
  } catch {
    return false;
  }
  if (!job) return false;
  let error: string | undefined;
  try {
    await runExportJob(viewer, job);
  } catch (e) {
    error = errorText(e) || "the export failed";
  }
  await shell.invoke("finish_export_job", error === undefined ? {} : { error });
  return true;
}

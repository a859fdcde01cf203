// Opens test documents in the viewer with the fake host for the browser tests, and waits for their runs.
import type { Browser, Page } from "playwright-core";
import { openViewer, type ViewerPage } from "./viewer";

/** A one-pixel PNG as the host's asset reader would return it. */
export { PIXEL_PNG_URL as PNG_PIXEL } from "../../../testdata/png.mjs";

/** Where the test documents live for the fake host. */
export const DOC_PATH = "/home/u/docs/doc.md";

/**
 * A last table whose wrapper shows that a run has finished: tables are wrapped only after the
 * last diagram and the last image. The tag tells one document's run from the one before.
 */
export function endTable(tag: string): string {
  return `\n\n| end-of-run ${tag} |\n|---|\n| ⏹ |\n`;
}

export interface DocumentOptions {
  /** `read_asset` answers by reference. */
  assets?: Record<string, string>;
  /** Interface language stored before start. */
  lang?: string;
  openExternalFail?: string;
  /** Extra local-storage items. */
  storage?: Record<string, string>;
}

/** Starts the viewer with `text` as the command-line document (so it has a path) and waits for its run. */
export async function openDocument(
  browser: Browser,
  baseUrl: string,
  text: string,
  options: DocumentOptions = {},
): Promise<ViewerPage> {
  const v = await openViewer(browser, baseUrl, {
    bridge: {
      files: { [DOC_PATH]: { content: text + endTable("opened") } },
      pending: { failFirst: 0, paths: [DOC_PATH] },
      assets: options.assets,
      openExternalFail: options.openExternalFail,
    },
    storage: { ...(options.lang ? { "quex-lang": options.lang } : {}), ...options.storage },
  });
  await untilEnhanced(v.page, "opened");
  return v;
}

/** Shows `text` as pasted Markdown through the automation hook and waits for its run. */
export async function pasteDocument(page: Page, text: string, tag = `p${Date.now()}`): Promise<void> {
  await page.evaluate(
    (t) => {
      const hook: unknown = Reflect.get(window, "__quexTestImport");
      if (typeof hook === "function") hook(t);
    },
    text + endTable(tag),
  );
  await untilEnhanced(page, tag);
}

/** Waits until the run of the document ending in `endTable(tag)` has wrapped that table. */
export async function untilEnhanced(page: Page, tag: string): Promise<void> {
  await page.waitForFunction((t) => {
    const tables = document.querySelectorAll(".qx-content table");
    const last = tables[tables.length - 1];
    return (
      last?.textContent?.includes(`end-of-run ${t}`) === true &&
      last.parentElement?.classList.contains("table-wrap") === true
    );
  }, tag);
}

/** Every dialog of the page, answered by `answer` (true accepts). */
export function recordDialogs(
  page: Page,
  answer: (message: string) => boolean = () => false,
): { type: string; message: string }[] {
  const seen: { type: string; message: string }[] = [];
  page.on("dialog", (dialog) => {
    seen.push({ type: dialog.type(), message: dialog.message() });
    void (answer(dialog.message()) ? dialog.accept() : dialog.dismiss());
  });
  return seen;
}

/** Requests the page makes from now on, by address. */
export function recordRequests(page: Page): string[] {
  const urls: string[] = [];
  page.on("request", (r) => urls.push(r.url()));
  return urls;
}

// renderMarkdown: the parse runs in a worker, away from the page's thread, and the page sanitizes
// each slice as it arrives; where no worker can run, everything happens on the page's thread.
import { addDiagram, clearDiagrams } from "./diagrams";
import type { ParseOutcome } from "./parseDocument";
import { failureMessage, plainTextResult } from "./plainText";
import { assembleResult, finishSlice, renderInPage } from "./render";
import type { RenderResult } from "./types";

/** A document for the worker to parse. */
export interface ToWorker {
  id: number;
  text: string;
}

/** The worker's answers: a slice's unsanitized HTML with the diagram sources it added, the end, or "the page must do it". */
export type FromWorker =
  | { id: number; type: "slice"; html: string; raw: [number, number][]; diagrams: string[] }
  | { id: number; type: "end"; outcome: ParseOutcome }
  | { id: number; type: "page" };

// Undefined while no render needs it; null when there is none (no Worker in this environment, or
// it failed once). The worker lives only while renders are under way: WebKitGTK's print engine
// hangs the page when it prints with a worker alive, so printing waits for `rendererIdle`.
let worker: Worker | null | undefined;
let lastId = 0;
let queue: Promise<unknown> = Promise.resolve();
let pending = 0;

function theWorker(): Worker | null {
  if (worker !== undefined) return worker;
  try {
    worker =
      typeof Worker === "undefined"
        ? null
        : new Worker(new URL("./renderWorker.ts", import.meta.url), { type: "module" });
  } catch (e) {
    console.warn("[QUEX] no parser worker, parsing on the page:", e);
    worker = null;
  }
  return worker;
}

function stopWorker(): void {
  if (!worker) return;
  worker.terminate();
  worker = undefined;
}

/** Resolves once no render is under way and the parser's worker has ended. */
export function rendererIdle(): Promise<void> {
  return queue.then(() => undefined);
}

/**
 * Renders a Markdown document to sanitized HTML with its outline, front matter, diagram count and
 * diagnostics: the same result as `renderInPage`, with the parse done in a worker. Never rejects;
 * renders run one after another.
 */
export function renderMarkdown(text: string): Promise<RenderResult> {
  pending++;
  const run = queue
    .then(() => renderOnce(text))
    .finally(() => {
      if (--pending === 0) stopWorker();
    });
  queue = run;
  return run;
}

// A short document renders on the page's thread sooner than a worker could hand it back (a
// README among them, whose first screen goes ahead of it).
const WORKER_MIN_CHARS = 32 * 1024;

function renderOnce(text: string): Promise<RenderResult> {
  const parser = text.length < WORKER_MIN_CHARS ? null : theWorker();
  return parser === null ? renderInPage(text) : renderInWorker(text, parser);
}

/**
 * One render with the parse in `parser` (a worker of renderWorker.ts) and the sanitizing here;
 * on the page's thread instead when the worker cannot parse the document or fails.
 */
export function renderInWorker(text: string, parser: Worker): Promise<RenderResult> {
  const id = ++lastId;
  return new Promise<RenderResult>((resolve) => {
    clearDiagrams();
    const parts: string[] = [];
    let failed: RenderResult | null = null;
    const finish = (result: RenderResult | Promise<RenderResult>) => {
      parser.removeEventListener("message", onMessage);
      parser.removeEventListener("error", onError);
      resolve(result);
    };
    function onMessage(event: MessageEvent<FromWorker>): void {
      const answer = event.data;
      if (answer.id !== id) return;
      if (answer.type === "slice") {
        if (failed) return;
        for (const source of answer.diagrams) addDiagram(source);
        try {
          parts.push(finishSlice(answer));
        } catch (error) {
          console.error("[QUEX] render failed", error);
          failed = plainTextResult(text, { kind: "error", message: failureMessage(error) });
        }
      } else if (answer.type === "end") {
        if (failed) finish(failed);
        else if (answer.outcome.kind === "plain") {
          clearDiagrams();
          finish(answer.outcome.result);
        } else finish(assembleResult(parts, answer.outcome.parsed));
      } else {
        finish(renderInPage(text));
      }
    }
    function onError(event: Event): void {
      console.warn(
        "[QUEX] the parser worker failed, parsing on the page:",
        (event as ErrorEvent).message ?? event.type,
      );
      parser.terminate();
      if (worker === parser) worker = null;
      finish(renderInPage(text));
    }
    parser.addEventListener("message", onMessage);
    parser.addEventListener("error", onError);
    parser.postMessage({ id, text } satisfies ToWorker);
  });
}

// Enhancement step 1: draws every diagram placeholder with the engine, one after another, aside.
import { guardDiagramSource } from "./diagramGuard";
import { diagramSource } from "./diagrams";
import type { RunContext } from "./enhanceTypes";
import { isRemoteAddress, prepareContent } from "./remoteContent";

/** The store index an element names in `data-mermaid`, or null when it is not a plain decimal. */
export function diagramIndex(el: Element): number | null {
  const text = el.getAttribute("data-mermaid") ?? "";
  return /^\d+$/.test(text) ? Number(text) : null;
}

/** The closed details block showing the source of a diagram that failed, under `summaryText`. */
export function diagramFailure(doc: Document, source: string, summaryText: string): HTMLDetailsElement {
  const details = doc.createElement("details");
  details.className = "mermaid-error";
  const summary = doc.createElement("summary");
  summary.textContent = summaryText;
  const pre = doc.createElement("pre");
  // As text, so "<" and "&" of the source show as written.
  pre.textContent = source;
  details.append(summary, pre);
  return details;
}

// Thrown when the run finds itself overtaken between loading the engine and drawing.
class StaleRun extends Error {}

// What drawing one diagram reads: the run's settings and engine, or an export's.
type DrawSettings = Pick<RunContext, "theme" | "allowRemoteImages" | "loadEngine" | "isCurrent">;

async function drawOne(ctx: DrawSettings, written: string, id: string, baseUrl: string): Promise<string> {
  let source = written;
  if (!ctx.allowRemoteImages) {
    // The engine draws in a live document, where its styles and icons are fetched while it
    // measures: what would fetch is taken out of the definition before the engine reads it.
    const guarded = guardDiagramSource(written, baseUrl);
    if (guarded.blocked.length > 0) throw new Error(`the diagram could fetch, so it is not drawn: ${guarded.blocked.join(" ")}`);
    source = guarded.source;
  }
  const engine = await ctx.loadEngine(ctx.theme, ctx.allowRemoteImages);
  if (!ctx.isCurrent()) throw new StaleRun();
  if (!ctx.allowRemoteImages) {
    const remote = (await engine.shapeImages(source)).filter((ref) => isRemoteAddress(ref, baseUrl));
    if (!ctx.isCurrent()) throw new StaleRun();
    // The engine would fetch these itself while drawing; there is no placeholder for them.
    if (remote.length > 0) throw new Error(`remote images in shapes are blocked: ${remote.join(" ")}`);
  }
  const { svg } = await engine.render(id, source);
  return svg;
}

/**
 * Draws one diagram outside a run (the exports re-draw in the light look): the engine, the check
 * of shape images and the inert preparation the enhancement uses. Rejects when it cannot be drawn.
 */
export async function drawDiagramContent(
  source: string,
  id: string,
  settings: Pick<RunContext, "theme" | "allowRemoteImages" | "loadEngine">,
  doc: Document,
): Promise<DocumentFragment> {
  const svg = await drawOne({ ...settings, isCurrent: () => true }, source, id, doc.baseURI);
  return prepareContent(svg, { allowRemoteImages: settings.allowRemoteImages, baseUrl: doc.baseURI }, doc);
}

// How long a batch of diagrams may wait (from the end of its first drawing) before what is drawn
// goes in without the rest: a document with many diagrams still shows some early, and the page
// is restyled for new drawings (each brings its own style sheet) about once a second at most.
// Counted from the end, since the drawing after a batch went in waits for the page's layout:
// counted from its start, that wait alone would close every later batch after one drawing.
export const DIAGRAM_BATCH_MS = 1000;

/**
 * Draws the diagrams of `container` in document order. The engine measures text in its frame,
 * whose layout first lays out everything changed in the page since: while it draws, the article is
 * left alone, and the drawings (and failure blocks) go in together once all are drawn, or once a
 * batch has waited `DIAGRAM_BATCH_MS` since its first drawing was done. Resolves false when a newer insertion overtook the run
 * (the container is then left alone), true otherwise.
 */
export async function drawDiagrams(container: HTMLElement, ctx: RunContext): Promise<boolean> {
  const doc = container.ownerDocument;
  const targets = Array.from(container.querySelectorAll("[data-mermaid]"));
  let batch: [Element, Node][] = [];
  let batchSince = 0;
  const putIn = () => {
    for (const [el, drawn] of batch) el.replaceChildren(drawn);
    batch = [];
  };
  for (const [index, el] of targets.entries()) {
    if (!ctx.isCurrent()) return false;
    const at = diagramIndex(el);
    const source = at === null ? null : diagramSource(at);
    if (source === null || source === "") continue;
    const now = ctx.now();
    // Checked between drawings, so a batch never goes in while the engine is measuring.
    if (batch.length > 0 && now - batchSince >= DIAGRAM_BATCH_MS) putIn();
    let svg: string | null = null;
    try {
      svg = await drawOne(ctx, source, `mmd-${now}-${index}`, doc.baseURI);
    } catch (e) {
      if (e instanceof StaleRun) return false;
      // The reader sees the source in the failure block; the engine's reason goes to the console.
      console.warn("[QUEX] diagram not drawn:", e instanceof Error ? e.message : String(e));
    }
    if (!ctx.isCurrent()) return false;
    if (batch.length === 0) batchSince = ctx.now();
    if (svg === null) {
      batch.push([el, diagramFailure(doc, source, ctx.text("diagramFailed"))]);
      continue;
    }
    const box = doc.createElement("div");
    box.className = "mermaid-svg";
    // Parsed inert first: the drawing may carry label images or styles that must not fetch yet.
    box.append(prepareContent(svg, { allowRemoteImages: ctx.allowRemoteImages, baseUrl: doc.baseURI }, doc));
    batch.push([el, box]);
  }
  if (!ctx.isCurrent()) return false;
  putIn();
  return true;
}

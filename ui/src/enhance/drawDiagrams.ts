// Enhancement step 1: draws the diagram placeholders near the screen with the engine, one after
// another, aside; the others as they come near.
import { guardDiagramSource } from "./diagramGuard";
import { diagramSource, rememberDiagramHeight, rememberedDiagramHeight } from "../render/diagrams";
import type { RunContext } from "./enhanceTypes";
import { farthestFirst, nearestToScreen } from "./nearScreen";
import { isRemoteAddress, prepareContent } from "./remoteContent";

/** The store index an element names in `data-mermaid`, or null when it is not a plain decimal. */
export function diagramIndex(el: Element): number | null {
  const text = el.getAttribute("data-mermaid") ?? "";
  return /^\d+$/.test(text) ? Number(text) : null;
}

/** Longest reason a failure block shows, in UTF-16 units. */
export const REASON_MAX = 300;

/**
 * What a failed drawing says about itself: the first non-empty line of its message, without the
 * "Error:" a message passed on as text starts with, cut at 300 characters.
 */
export function failureReason(error: unknown): string {
  const text = error instanceof Error ? error.message : String(error);
  const line = text.split(/\r?\n/).find((l) => l.trim() !== "") ?? "";
  return line
    .trim()
    .replace(/^Error:\s*/, "")
    .slice(0, REASON_MAX);
}

/**
 * The closed details block showing the source of a diagram that failed, under `summaryText` and
 * the engine's `reason` (left out when empty), which stay in view while it is closed.
 */
export function diagramFailure(doc: Document, source: string, summaryText: string, reason = ""): HTMLDetailsElement {
  const details = doc.createElement("details");
  details.className = "mermaid-error";
  const summary = doc.createElement("summary");
  summary.textContent = summaryText;
  if (reason !== "") {
    const why = doc.createElement("span");
    why.className = "mermaid-reason";
    // As text: the message may quote the source.
    why.textContent = reason;
    summary.append(why);
  }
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
    if (guarded.blocked.length > 0)
      throw new Error(`the diagram could fetch, so it is not drawn: ${guarded.blocked.join(" ")}`);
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
// goes in without the rest: the page is restyled for new drawings (each brings its own style
// sheet) about once a second at most. Counted from the end, since the drawing after a batch went
// in waits for the page's layout: counted from its start, that wait alone would close every later
// batch after one drawing.
export const DIAGRAM_BATCH_MS = 1000;

// How long the run waits for the first word on which diagrams are near the screen: a window
// that paints nothing lays nothing out, and the exports draw what the screen has not.
export const FIRST_NEAR_MS = 1000;

// The drawings the article keeps at most (more only while more are near the screen): beyond that
// the farthest away give theirs up, their box keeping its height, until they come near again.
// Each drawing brings its nodes and its own style sheet, which every restyling of the page goes through.
export const KEEP_DRAWINGS = 50;

// One diagram placeholder of the run: its element, its source, its place in document order, and
// what its drawn height is remembered by.
interface Target {
  el: HTMLElement;
  source: string;
  index: number;
  heightKey: string;
}

// The placeholders of one container with a source to draw.
function targetsOf(container: HTMLElement, theme: string): Target[] {
  const targets: Target[] = [];
  const look = `${theme}|${container.clientWidth}|`;
  for (const [index, el] of Array.from(container.querySelectorAll<HTMLElement>("[data-mermaid]")).entries()) {
    const at = diagramIndex(el);
    const source = at === null ? null : diagramSource(at);
    if (source !== null && source !== "") targets.push({ el, source, index, heightKey: look + source });
  }
  return targets;
}

// A placeholder drawn before at this look and width keeps its drawing's box until it is drawn.
function holdDrawnHeight(target: Target): void {
  const height = rememberedDiagramHeight(target.heightKey);
  if (height === null) return;
  target.el.style.boxSizing = "border-box";
  target.el.style.minHeight = `${height}px`;
}

function releaseDrawnHeight(target: Target): void {
  target.el.style.removeProperty("box-sizing");
  target.el.style.removeProperty("min-height");
}

// One run's drawing: what is near the screen, what is drawn, and the batch waiting to go in.
class DiagramRun {
  private readonly doc: Document;
  private readonly byElement: Map<Element, Target>;
  // Near the screen and not drawn yet; drawn or failed; drawn with a picture; pictured and gone
  // away from the screen since.
  private readonly near = new Set<Target>();
  private readonly drawn = new Set<Target>();
  private readonly pictured = new Set<Target>();
  private readonly far = new Set<Target>();
  private batch: [Target, Node][] = [];
  private batchSince = 0;
  private drawing = false;
  private heard = false;
  private hasSettled = false;
  // What drawing one diagram reads: the run's settings, with the run's own liveness.
  private readonly drawSettings: DrawSettings;
  private stop: () => void = () => {};
  private settle: (current: boolean) => void = () => {};
  /** Resolves once the diagrams near the screen are in (true), or once the run is overtaken (false). */
  readonly settled = new Promise<boolean>((resolve) => (this.settle = resolve));

  constructor(
    private readonly container: HTMLElement,
    private readonly targets: readonly Target[],
    private readonly ctx: RunContext,
  ) {
    this.doc = container.ownerDocument;
    this.drawSettings = { ...ctx, isCurrent: () => this.live() };
    this.byElement = new Map(targets.map((t) => [t.el, t]));
    targets.forEach(holdDrawnHeight);
    this.stop = ctx.watchNear(
      targets.map((t) => t.el),
      (near, far) => this.moved(near, far),
    );
    setTimeout(() => {
      if (!this.heard) this.settleAs(ctx.isCurrent());
    }, FIRST_NEAR_MS);
  }

  // Until the run has settled, a newer insertion overtakes it. Afterwards it goes on as long as its
  // placeholders are in the container: new search marks advance the insertion count, not the content.
  private live(): boolean {
    return this.hasSettled ? this.container.contains(this.targets[0].el) : this.ctx.isCurrent();
  }

  private settleAs(current: boolean): void {
    this.hasSettled ||= current;
    this.settle(current);
  }

  private target(el: Element): Target {
    return this.byElement.get(el) as Target;
  }

  // What came near the screen and what went away from it.
  private moved(cameNear: Element[], wentFar: Element[]): void {
    if (!this.live()) return this.overtaken();
    this.heard = true;
    for (const target of wentFar.map((el) => this.target(el))) {
      this.near.delete(target);
      if (this.pictured.has(target)) this.far.add(target);
    }
    for (const target of cameNear.map((el) => this.target(el))) {
      this.far.delete(target);
      if (!this.drawn.has(target)) this.near.add(target);
    }
    if (!this.drawing) void this.drawNear();
  }

  private overtaken(): void {
    this.stop();
    this.settleAs(false);
  }

  // Draws until no diagram near the screen is left; one such loop at a time.
  private async drawNear(): Promise<void> {
    const { ctx } = this;
    this.drawing = true;
    while (this.near.size > 0 && this.live()) {
      const now = ctx.now();
      // Checked between drawings, so a batch never goes in while the engine is measuring.
      if (this.batch.length > 0 && now - this.batchSince >= DIAGRAM_BATCH_MS) this.putIn();
      // A frame painted before each drawing keeps the window answering.
      await ctx.nextFrame();
      // What is near may have changed meanwhile.
      const el = nearestToScreen(Array.from(this.near, (t) => t.el));
      if (el === undefined || !this.live()) continue;
      const target = this.target(el);
      this.near.delete(target);
      if (!this.drawn.has(target)) await this.draw(target, now);
    }
    this.drawing = false;
    if (!this.live()) return this.overtaken();
    this.putIn();
    this.settleAs(true);
  }

  private async draw(target: Target, now: number): Promise<void> {
    const { ctx, doc } = this;
    let svg: string | null = null;
    let reason = "";
    try {
      svg = await drawOne(this.drawSettings, target.source, `mmd-${now}-${target.index}`, doc.baseURI);
    } catch (e) {
      if (e instanceof StaleRun) return;
      // The failure block shows the reason's first line and the source; the console all of it.
      reason = failureReason(e);
      console.warn("[QUEX] diagram not drawn:", e instanceof Error ? e.message : String(e));
    }
    if (!this.live()) return;
    this.drawn.add(target);
    if (svg !== null) this.pictured.add(target);
    if (this.batch.length === 0) this.batchSince = ctx.now();
    this.batch.push([
      target,
      svg === null ? diagramFailure(doc, target.source, ctx.text("diagramFailed"), reason) : drawnBox(doc, svg, ctx),
    ]);
  }

  private putIn(): void {
    // Before the batch goes in, while the layout is still clean: the sizes are read in one go.
    this.giveUpFarthest();
    const went = this.batch.map(([target]) => target);
    for (const [target, content] of this.batch) {
      target.el.replaceChildren(content);
      releaseDrawnHeight(target);
    }
    this.batch = [];
    // Read with the next frame's layout, which lays the drawings out anyway.
    const view = this.doc.defaultView;
    view?.requestAnimationFrame(() => {
      for (const target of went) {
        const height = target.el.isConnected ? target.el.getBoundingClientRect().height : 0;
        if (height > 0) rememberDiagramHeight(target.heightKey, height);
      }
    });
  }

  private giveUpFarthest(): void {
    const excess = this.pictured.size - KEEP_DRAWINGS;
    const waiting = new Set(this.batch.map(([target]) => target));
    const candidates = Array.from(this.far).filter((t) => !waiting.has(t));
    if (excess <= 0 || candidates.length === 0) return;
    const gone = farthestFirst(candidates.map((t) => t.el)).slice(0, excess);
    const boxes = gone.map((el) => el.querySelector(":scope > .mermaid-svg"));
    const heights = boxes.map((box) => box?.getBoundingClientRect().height ?? 0);
    gone.forEach((el, i) => {
      // The box's script object outlives it until a full collection, which comes seldom: emptied,
      // it keeps nothing of the drawing alive meanwhile.
      boxes[i]?.replaceChildren();
      el.replaceChildren(loadingLine(this.doc, this.ctx.text("diagramLoading"), heights[i]));
      const target = this.target(el);
      for (const set of [this.far, this.pictured, this.drawn]) set.delete(target);
    });
  }
}

/**
 * Draws the diagrams of `container` that are near the screen, the nearest first, one at a time
 * with a frame painted between drawings; the others are drawn as they come near, for as long as
 * the placeholders stay in the container once the run has resolved (new search marks keep them),
 * and no more than `KEEP_DRAWINGS` are kept. The engine measures text in its
 * frame, whose layout first lays out everything changed in the page since: while it draws, the
 * article is left alone, and drawings (and failure blocks) go in together once no diagram near
 * the screen is left to draw, or once a batch has waited `DIAGRAM_BATCH_MS` since its first
 * drawing was done. Resolves once the diagrams near the screen are in (or when nothing has said
 * within `FIRST_NEAR_MS` which are): false when a newer insertion overtook the run (the container
 * is then left alone), true otherwise.
 */
export function drawDiagrams(container: HTMLElement, ctx: RunContext): Promise<boolean> {
  const targets = targetsOf(container, ctx.theme);
  if (targets.length === 0) return Promise.resolve(ctx.isCurrent());
  return new DiagramRun(container, targets, ctx).settled;
}

// The loading line of a diagram that gave its drawing up, as tall as the drawing, so that nothing
// below moves.
function loadingLine(doc: Document, text: string, height: number): HTMLElement {
  const line = doc.createElement("div");
  line.className = "mermaid-loading";
  line.textContent = text;
  line.style.height = `${height}px`;
  return line;
}

// A drawing, parsed inert first: it may carry label images or styles that must not fetch yet.
// What goes in is a copy: the preparation gave each element it looked at a script object, which,
// once in the page, would keep the drawing alive long after it was given up.
function drawnBox(doc: Document, svg: string, ctx: RunContext): HTMLElement {
  const box = doc.createElement("div");
  box.className = "mermaid-svg";
  box.append(
    doc.importNode(prepareContent(svg, { allowRemoteImages: ctx.allowRemoteImages, baseUrl: doc.baseURI }, doc), true),
  );
  return box;
}

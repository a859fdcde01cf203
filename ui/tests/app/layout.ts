// A stand-in layout for jsdom, which lays nothing out: a scrolling pane at a fixed height of the
// viewport, and blocks stacked in it with the heights and gaps their attributes give.
import { afterEach, vi } from "vitest";

/** Attributes read by the layout: a leaf's height, the space after a block, a container's own top part. */
export const H = "data-h";
export const GAP = "data-gap";
export const PAD = "data-pad";

/** The layout of the page's one pane: where it sits and how high it is. */
export interface FakeLayout {
  pane: HTMLElement;
  article: HTMLElement;
  /** Sets the pane's scroll offset as the browser does, within its scrollable height. */
  scrollTo(top: number): void;
  /** The top of the first element matching `selector` (or the element), relative to the pane's top. */
  topOf(target: string | Element): number;
}

const LAID_OUT = new Set([
  "p",
  "h1",
  "h2",
  "h3",
  "h4",
  "h5",
  "h6",
  "pre",
  "hr",
  "tr",
  "li",
  "ul",
  "ol",
  "blockquote",
  "div",
  "table",
  "tbody",
  "thead",
  "details",
  "summary",
]);

// Positions of every laid-out element below `el`, stacked from `y`; gives the height taken.
function stack(el: Element, y: number, boxes: Map<Element, DOMRect>): number {
  // A block with a height of its own is drawn whole: what is inside takes no part.
  if (el.hasAttribute(H)) return Number(el.getAttribute(H));
  let at = y + Number(el.getAttribute(PAD) ?? 0);
  const blocks = Array.from(el.children).filter((c) => LAID_OUT.has(c.localName) && !(c as HTMLElement).hidden);
  for (const child of blocks) {
    const height = stack(child, at, boxes);
    boxes.set(child, DOMRect.fromRect({ x: 0, y: at, width: 600, height }));
    at += height + Number(child.getAttribute(GAP) ?? 0);
  }
  if (blocks.length === 0 && !el.hasAttribute(H)) at = y + 20;
  return at - y;
}

/**
 * Builds `<main class="content"><article class="qx-content">html</article></main>` with the pane's
 * top `paneTop` px down the viewport and `height` px high, and patches the boxes of every element.
 */
export function fakeLayout(html: string, { paneTop = 100, height = 400 } = {}): FakeLayout {
  document.body.innerHTML = `<main class="content"><article class="qx-content" id="qx-content">${html}</article></main>`;
  const pane = document.querySelector<HTMLElement>("main.content")!;
  const article = document.querySelector<HTMLElement>("article")!;
  let scrollTop = 0;
  const contentHeight = () => stack(article, 0, new Map());
  Object.defineProperty(pane, "clientHeight", { get: () => height });
  Object.defineProperty(pane, "scrollHeight", { get: () => Math.max(height, contentHeight()) });
  Object.defineProperty(pane, "scrollTop", {
    get: () => scrollTop,
    set: (v: number) => {
      scrollTop = Math.max(0, Math.min(v, Math.max(0, contentHeight() - height)));
    },
  });
  const boxes = () => {
    const map = new Map<Element, DOMRect>();
    const h = stack(article, paneTop - scrollTop, map);
    map.set(article, DOMRect.fromRect({ x: 0, y: paneTop - scrollTop, width: 600, height: h }));
    map.set(pane, DOMRect.fromRect({ x: 0, y: paneTop, width: 600, height }));
    return map;
  };
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
    return boxes().get(this) ?? DOMRect.fromRect({ x: 0, y: 0, width: 0, height: 0 });
  });
  const layout: FakeLayout = {
    pane,
    article,
    scrollTo: (top) => {
      pane.scrollTop = top;
    },
    topOf: (target) => {
      const el = typeof target === "string" ? article.querySelector(target) : target;
      if (!el) throw new Error(`no ${String(target)}`);
      return el.getBoundingClientRect().top - paneTop;
    },
  };
  return layout;
}

afterEach(() => {
  vi.restoreAllMocks();
  document.body.innerHTML = "";
});

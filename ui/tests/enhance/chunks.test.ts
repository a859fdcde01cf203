// A long article's chunks: how pieces are gathered, looked through and taken apart again.
import { describe, expect, it, vi } from "vitest";
import {
  CHUNK_CLASS,
  ChunkAnchoring,
  ChunkBuilder,
  WAITING_ATTR,
  extentAgainst,
  followEnd,
  showChunks,
  throughChunks,
  unwrapChunks,
} from "../../src/enhance/chunks";
import { fakeLayout } from "../app/layout";

function piece(html: string): DocumentFragment {
  const t = document.createElement("template");
  t.innerHTML = html;
  return t.content;
}

// The content built from pieces of the given HTML, in chunks of 20 characters.
function built(pieces: string[]): HTMLElement {
  const chunks = new ChunkBuilder(document, 20);
  for (const html of pieces) chunks.add(piece(html), html.length);
  const article = document.createElement("article");
  article.append(chunks.finish());
  return article;
}

// Each top-level node: a chunk as the list of its children's tags, anything else as its tag.
function shape(article: HTMLElement): (string | string[])[] {
  return Array.from(article.children, (el) =>
    el.classList.contains(CHUNK_CLASS) ? Array.from(el.children, (c) => c.localName) : el.localName,
  );
}

// A paragraph piece that fills a chunk alone (22 characters).
const FULL = "<p>aaaaaaaaaaaaaaa</p>";

describe("ChunkBuilder", () => {
  const cases: [string, string[], (string | string[])[]][] = [
    ["pieces that fit in one chunk stay as they are", ["<p>a</p>", "<h2>b</h2>"], ["p", "h2"]],
    ["so does one full chunk alone", [FULL], ["p"]],
    [
      "a chunk closes once it holds enough, the rest makes the last",
      [FULL, "<h2>b</h2>", "<ul></ul>"],
      [["p"], ["h2", "ul"]],
    ],
    ["a piece is never cut", ["<p>a</p><p>b</p><p>c</p>", "<pre>x</pre>"], [["p", "p", "p"], ["pre"]]],
    ["no empty chunk after a full one", [FULL, FULL], [["p"], ["p"]]],
    [
      "a long table's later parts stay with its first",
      [FULL, '<div class="table-part-box"></div>', "<p>b</p>"],
      [["p", "div"], ["p"]],
    ],
  ];
  for (const [name, pieces, expected] of cases) it(name, () => expect(shape(built(pieces))).toEqual(expected));

  it("gives a chunk a stand-in height that grows with its text", () => {
    const article = built([`<p>${"word ".repeat(50)}</p>`, `<p>${"word ".repeat(500)}</p>`]);
    const heights = Array.from(
      article.children,
      (c) => /^auto (\d+)px$/.exec((c as HTMLElement).style.getPropertyValue("contain-intrinsic-block-size"))?.[1],
    );
    expect(heights.every((h) => h !== undefined)).toBe(true);
    expect(Number(heights[1])).toBeGreaterThan(5 * Number(heights[0]));
  });
});

describe("throughChunks and unwrapChunks", () => {
  it("list and leave the same nodes as the plain content", () => {
    const pieces = [FULL, "<h2>b</h2>", "<pre>c</pre>"];
    const chunked = built(pieces);
    expect(chunked.children.length).toBe(2);
    expect(throughChunks(chunked).map((n) => n.textContent)).toEqual(["aaaaaaaaaaaaaaa", "b", "c"]);
    unwrapChunks(chunked);
    expect(chunked.innerHTML).toBe(pieces.join(""));
  });
});

describe("extentAgainst", () => {
  // A chunk from 100 to 300 (viewport y) holding a block from 150 to 200.
  function chunkedBlock() {
    const article = built([FULL, "<p>b</p>"]);
    document.body.append(article);
    const chunk = article.firstElementChild!;
    const block = chunk.firstElementChild!;
    const measured: Element[] = [];
    const box = (el: Element, top: number, bottom: number) =>
      (el.getBoundingClientRect = () => {
        measured.push(el);
        return DOMRect.fromRect({ x: 0, y: top, width: 10, height: bottom - top });
      });
    box(chunk, 100, 300);
    box(block, 150, 200);
    return { block, measured };
  }
  const cases: [string, number, [number, number], "chunk" | "block"][] = [
    ["a line below the chunk: the chunk's", 400, [100, 300], "chunk"],
    ["a line above the chunk: the chunk's", 50, [100, 300], "chunk"],
    ["a line across the chunk: the block's own", 170, [150, 200], "block"],
  ];
  for (const [name, y, [top, bottom], whose] of cases) {
    it(name, () => {
      const { block, measured } = chunkedBlock();
      const extent = extentAgainst(block, y);
      expect([extent.top, extent.bottom]).toEqual([top, bottom]);
      expect(measured.includes(block)).toBe(whose === "block");
    });
  }
});

describe("showChunks", () => {
  // Ten waiting chunks of 1000 px in a pane of 400 px at the top of the viewport.
  function waitingArticle() {
    const chunks = Array.from(
      { length: 10 },
      (_, i) => `<div class="${CHUNK_CLASS}" ${WAITING_ATTR}><p data-h="1000">Chunk ${i}.</p></div>`,
    );
    return fakeLayout(chunks.join(""), { paneTop: 0 });
  }
  const waiting = (article: Element) =>
    Array.from(article.children, (c, i) => (c.hasAttribute(WAITING_ATTR) ? i : -1)).filter((i) => i >= 0);

  it("shows the chunks near the screen at once, the others later, and resolves once all are shown", async () => {
    const { article } = waitingArticle();
    const done = showChunks(article, () => true);
    // The screen and one screen below it: the first chunk only.
    expect(waiting(article)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9]);
    expect(await done).toBe(true);
    expect(waiting(article)).toEqual([]);
  });

  it("shows at once the chunks the reader scrolls to meanwhile", async () => {
    const layout = waitingArticle();
    const done = showChunks(layout.article, () => true);
    layout.scrollTo(7200);
    layout.pane.dispatchEvent(new Event("scroll"));
    expect(waiting(layout.article)).not.toContain(7);
    await done;
  });

  it("stops, leaving chunks waiting, once overtaken", async () => {
    const { article } = waitingArticle();
    expect(await showChunks(article, () => false)).toBe(false);
    expect(waiting(article).length).toBeGreaterThan(0);
  });
});

describe("ChunkAnchoring", () => {
  // Three chunks of 1000 px; the pane (400 px) scrolled to 1500, into the second one.
  // [case, the chunk that grows by 200 px, whether the place is free, the pane's offset after]
  const cases: [string, number, boolean, number][] = [
    ["a chunk above the screen moves the pane by its change", 0, true, 1700],
    ["the chunk on the screen does not", 1, true, 1500],
    ["nor one below it", 2, true, 1500],
    ["nor anything while the place is held", 0, false, 1500],
  ];
  for (const [name, grown, free, after] of cases) {
    it(name, () => {
      let notify: (entries: { target: Element }[]) => void = () => {};
      const observed: Element[] = [];
      vi.stubGlobal(
        "ResizeObserver",
        class {
          constructor(callback: typeof notify) {
            notify = callback;
          }
          observe(el: Element) {
            observed.push(el);
          }
          unobserve() {}
          disconnect() {}
        },
      );
      const chunks = [0, 1, 2].map((i) => `<div class="${CHUNK_CLASS}"><p data-h="1000">Chunk ${i}.</p></div>`);
      const layout = fakeLayout(chunks.join(""), { paneTop: 0 });
      const anchoring = new ChunkAnchoring(layout.pane, () => free);
      anchoring.watch(layout.article);
      layout.scrollTo(1500);
      notify(observed.map((target) => ({ target })));
      const chunk = layout.article.children[grown]!;
      chunk.querySelector("p")!.setAttribute("data-h", "1200");
      notify([{ target: chunk }]);
      expect(layout.pane.scrollTop).toBe(after);
      vi.unstubAllGlobals();
    });
  }
});

describe("followEnd", () => {
  // A pane holding one chunk, whose height takes the given values frame after frame.
  function growingPane(heights: number[]): { pane: HTMLElement; chunk: HTMLElement } {
    const pane = document.createElement("main");
    const chunk = document.createElement("div");
    chunk.className = CHUNK_CLASS;
    pane.append(chunk);
    document.body.append(pane);
    let frame = 0;
    const next = () => heights[Math.min(frame, heights.length - 1)]!;
    Object.defineProperty(pane, "scrollHeight", { get: () => next() });
    Object.defineProperty(pane, "clientHeight", { get: () => 100 });
    const raf = window.requestAnimationFrame.bind(window);
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => raf((t) => (frame++, cb(t))));
    return { pane, chunk };
  }

  it("stays at the end while the heights settle and chunks still wait to be shown", async () => {
    const { pane, chunk } = growingPane([1000, 1400, 1900, 1900, 1900, 2500, 2500, 2500]);
    chunk.setAttribute(WAITING_ATTR, "");
    pane.scrollTop = 900;
    const following = followEnd(pane);
    // Shown only after the height has already held still for a while.
    setTimeout(() => chunk.removeAttribute(WAITING_ATTR), 150);
    await following;
    expect(pane.scrollTop).toBe(2400);
    vi.restoreAllMocks();
    pane.remove();
  });

  it("lets go at the reader's next key", async () => {
    const { pane } = growingPane([1000, 1000, 3000, 3000, 3000]);
    pane.scrollTop = 900;
    const following = followEnd(pane);
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowUp" }));
    await following;
    expect(pane.scrollTop).toBe(900);
    vi.restoreAllMocks();
    pane.remove();
  });
});

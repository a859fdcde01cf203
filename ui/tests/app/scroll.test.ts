// The heading at the top of the reading pane, the progress of a scrolled pane, and the reader's
// place kept across re-insertions and reflows of the article.
import { afterEach, describe, expect, it, vi } from "vitest";
import { PlaceKeeper, SCROLL_REST_MS, paneProgress, scrollTargetOf } from "../../src/app/scroll";
import { HeadingIndex, headingAt } from "../../src/app/headingIndex";
import { INSERTION_ATTR } from "../../src/app/insertion";
import { fakeLayout } from "./layout";

afterEach(() => {
  document.body.innerHTML = "";
  document.head.innerHTML = "";
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

// jsdom lays nothing out: the pane gets the top `paneTop`, each heading the top its test gives it.
// Headings have the stylesheet's 64 px scroll margin.
function article(headings: [string, string, number][], paneTop = 100): void {
  document.head.innerHTML = "<style>.qx-content [id] { scroll-margin-top: 64px }</style>";
  const pane = document.body.appendChild(document.createElement("main"));
  pane.className = "content";
  pane.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: paneTop, width: 600, height: 400 });
  const el = pane.appendChild(document.createElement("article"));
  el.className = "qx-content";
  for (const [tag, id, top] of headings) {
    const h = el.appendChild(document.createElement(tag));
    h.id = id;
    h.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: top, width: 100, height: 20 });
  }
}

describe("headingAt", () => {
  const tops = [0, 100, 100, 250, 900];
  const cases: [string, number, number][] = [
    ["before the first heading", -1, -1],
    ["exactly at the first", 0, 0],
    ["between two", 99, 0],
    ["an exact hit on equal tops: the first of them", 100, 1],
    ["past equal tops: still the first of them", 249, 1],
    ["an exact hit", 250, 3],
    ["past the last: the last", 5000, 4],
  ];
  for (const [name, y, index] of cases) it(name, () => expect(headingAt(tops, y)).toBe(index));
  it("finds nothing in no headings", () => expect(headingAt([], 10)).toBe(-1));
});

// The pane (top `paneTop`, 400 px high) scrolled to `scrollTop` of `scrollHeight`, for the index.
function scrollPane(scrollTop: number, scrollHeight: number): void {
  const pane = document.querySelector(".content")!;
  Object.defineProperty(pane, "scrollTop", { configurable: true, value: scrollTop });
  Object.defineProperty(pane, "scrollHeight", { configurable: true, value: scrollHeight });
  Object.defineProperty(pane, "clientHeight", { configurable: true, value: 400 });
}

describe("HeadingIndex", () => {
  const active = () => new HeadingIndex().activeId(document.querySelector<HTMLElement>(".qx-content")!);
  // The pane's top is at 100: a heading counts up to 100 + 64 (scroll margin) + 8 = 172.
  const cases: [string, [string, string, number][], string | null][] = [
    [
      "the lowest heading at or above the pane's top",
      [
        ["h1", "a", -300],
        ["h2", "b", 90],
        ["h2", "c", 400],
      ],
      "b",
    ],
    [
      "a heading where an outline jump puts it (the scroll margin below the top)",
      [
        ["h1", "a", -10],
        ["h2", "b", 164],
      ],
      "b",
    ],
    [
      "8 px further still counts",
      [
        ["h1", "a", -10],
        ["h2", "b", 172],
      ],
      "b",
    ],
    [
      "9 px further does not",
      [
        ["h1", "a", -10],
        ["h2", "b", 173],
      ],
      "a",
    ],
    [
      "none above the limit",
      [
        ["h1", "a", 200],
        ["h2", "b", 400],
      ],
      null,
    ],
    [
      "the first of equal tops",
      [
        ["h2", "x", 110],
        ["h3", "y", 110],
      ],
      "x",
    ],
    [
      "level 4 too",
      [
        ["h1", "a", -500],
        ["h4", "d", 100],
      ],
      "d",
    ],
    [
      "levels 5 and 6 never",
      [
        ["h1", "a", -500],
        ["h5", "e", 105],
        ["h6", "f", 106],
      ],
      "a",
    ],
    [
      "a heading without id gives none",
      [
        ["h1", "a", -500],
        ["h2", "", 100],
      ],
      null,
    ],
  ];
  for (const [name, headings, id] of cases) {
    it(name, () => {
      article(headings);
      expect(active()).toBe(id);
    });
  }
  it("measures from the pane's top, not the window's", () => {
    // A tall top bar: the pane starts 300 px down, and a heading 50 px into it is at the top.
    article(
      [
        ["h1", "a", 0],
        ["h2", "b", 350],
      ],
      300,
    );
    expect(active()).toBe("b");
  });
  it("names the last heading at the pane's very end, where the last sections cannot reach the top", () => {
    // Boxes as seen near the end of 2000 px: the last two headings stay below the limit.
    article([
      ["h1", "a", -1400],
      ["h2", "b", 150],
      ["h2", "c", 300],
      ["h2", "d", 420],
    ]);
    scrollPane(1590, 2000);
    expect(active()).toBe("b");
    scrollPane(1600, 2000);
    expect(active()).toBe("d");
  });
  it("measures once until the article's blocks change", async () => {
    // Sizes never change here; the observer only has to exist for the offsets to be kept.
    vi.stubGlobal(
      "ResizeObserver",
      class {
        observe() {}
        disconnect() {}
      },
    );
    article([
      ["h1", "a", -300],
      ["h2", "b", 400],
    ]);
    const index = new HeadingIndex();
    const el = document.querySelector<HTMLElement>(".qx-content")!;
    expect(index.activeId(el)).toBe("a");
    // A later scroll moves the boxes: the offsets measured stay right, nothing is measured again.
    const b = document.getElementById("b")!;
    const measured = vi.fn(() => DOMRect.fromRect({ x: 0, y: 400, width: 100, height: 20 }));
    b.getBoundingClientRect = measured;
    scrollPane(300, 2000);
    expect(index.activeId(el)).toBe("b");
    expect(measured).not.toHaveBeenCalled();
    // Another document's blocks come in: they are measured.
    el.replaceChildren();
    const c = el.appendChild(document.createElement("h2"));
    c.id = "c";
    c.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: 100, width: 100, height: 20 });
    await Promise.resolve();
    expect(index.activeId(el)).toBe("c");
  });
});

describe("HeadingIndex in a chunked article", () => {
  // Three chunks: a (0) and b (540); c (1080) and d (1620); then only e (2660), far down its chunk.
  const h = (id: string) => `<h2 id="${id}" data-h="40">${id}</h2>`;
  const p = '<p data-h="500">Text.</p>';
  const chunk = (html: string) => `<div class="qx-chunk">${html}</div>`;
  const html = chunk(h("a") + p + h("b") + p) + chunk(h("c") + p + h("d") + p) + chunk(p + h("e") + p);
  // A heading counts up to 64 px (scroll margin) + 8 px below the pane's top; only the chunk at
  // the pane's top has its headings measured.
  const cases: [string, number, string, string[]][] = [
    ["a heading of the first chunk", 600, "b", ["a", "b"]],
    ["the first heading of the next", 1100, "c", ["c", "d"]],
    ["the last heading of the chunk above, when the top one's are all below", 2200, "d", ["e"]],
    ["the last heading at the very end", 2800, "e", ["e"]],
  ];
  for (const [name, scroll, id, measured] of cases) {
    it(name, () => {
      document.head.innerHTML = "<style>.qx-content [id] { scroll-margin-top: 64px }</style>";
      const layout = fakeLayout(html);
      layout.scrollTo(scroll);
      const boxes = vi.mocked(Element.prototype.getBoundingClientRect);
      boxes.mockClear();
      expect(new HeadingIndex().activeId(layout.article)).toBe(id);
      const headings = boxes.mock.contexts.filter(
        (el): el is Element => el instanceof Element && el.localName === "h2",
      );
      expect(headings.map((el) => el.id)).toEqual(measured);
    });
  }
});

describe("scrollTargetOf", () => {
  it("is the offset that puts the heading its scroll margin below the pane's top, within the scrollable height", () => {
    const p = '<p data-h="300">Text.</p>';
    const layout = fakeLayout(
      `${p}<h2 id="mid" data-h="40">Mid</h2>${p}${p}<h2 id="end" data-h="40">End</h2><p data-h="50">Last.</p>`,
    );
    document.head.innerHTML = "<style>.qx-content [id] { scroll-margin-top: 64px }</style>";
    expect(scrollTargetOf("mid")).toBe(300 - 64);
    // 1030 px of content in a 400 px pane scroll at most 630 px.
    expect(scrollTargetOf("end")).toBe(630);
    expect(scrollTargetOf("nothing")).toBeNull();
    expect(layout.pane.scrollTop).toBe(0);
  });
});

describe("paneProgress", () => {
  function pane(cls: string, scrollHeight: number, clientHeight: number, scrollTop: number): HTMLElement {
    const el = document.createElement("div");
    el.className = cls;
    Object.defineProperty(el, "scrollHeight", { value: scrollHeight });
    Object.defineProperty(el, "clientHeight", { value: clientHeight });
    Object.defineProperty(el, "scrollTop", { value: scrollTop });
    return el;
  }
  const cases: [string, HTMLElement, number | null][] = [
    ["half way down the content pane", pane("content", 1100, 100, 500), 0.5],
    ["the source view counts too", pane("source", 300, 100, 200), 1],
    ["never above 1", pane("content", 300, 100, 250), 1],
    ["8 px of scroll is no scroll", pane("content", 108, 100, 8), 0],
    ["9 px is", pane("content", 109, 100, 9), 1],
    ["the side bar is not a reading pane", pane("sidebar", 1000, 100, 500), null],
  ];
  for (const [name, el, progress] of cases) {
    it(name, () => expect(paneProgress(el)).toBe(progress));
  }
});

describe("PlaceKeeper", () => {
  const para = (n: number, h = 100) => `<p data-h="${h}" data-gap="16">Paragraph ${n}.</p>`;
  const doc = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => para(from + i)).join("");

  // Replaces the article's content as an insertion does, with the keeper around it.
  function insert(keeper: PlaceKeeper, article: HTMLElement, html: string, key = "/a.md"): void {
    const count = Number(article.getAttribute(INSERTION_ATTR) ?? 0);
    const putBack = keeper.acrossInsertion(article, key, count > 0);
    article.setAttribute(INSERTION_ATTR, String(count + 1));
    article.innerHTML = html;
    putBack();
  }

  it("puts the first visible block back at its offset when the same document is inserted again", () => {
    const layout = fakeLayout("");
    const keeper = new PlaceKeeper();
    insert(keeper, layout.article, doc(1, 20));
    layout.scrollTo(116 * 9 + 40);
    insert(keeper, layout.article, `<p data-h="500">A new long paragraph above.</p>${doc(1, 20)}`);
    expect(layout.topOf("p:nth-child(11)")).toBe(-40);
    expect(layout.article.children[10].textContent).toBe("Paragraph 10.");
  });

  it("leaves another document where the pane is", () => {
    const layout = fakeLayout("");
    const keeper = new PlaceKeeper();
    insert(keeper, layout.article, doc(1, 20));
    layout.scrollTo(500);
    insert(keeper, layout.article, `<p data-h="500">Other.</p>${doc(1, 20)}`, "/b.md");
    expect(layout.pane.scrollTop).toBe(500);
    expect(keeper.holding).toBe(false);
  });

  it("goes the same share of the way down when nothing of the text is left", () => {
    const layout = fakeLayout("");
    const keeper = new PlaceKeeper();
    insert(keeper, layout.article, doc(1, 10));
    // 1160 px of content (the last gap included) in a 400 px pane: 760 px scrollable, 380 is half.
    layout.scrollTo(380);
    insert(
      keeper,
      layout.article,
      Array.from({ length: 30 }, (_, i) => `<p data-h="100" data-gap="16">Other ${i}.</p>`).join(""),
    );
    expect(layout.pane.scrollTop).toBe(Math.round((116 * 30 - 400) / 2));
    expect(keeper.holding).toBe(false);
  });

  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));

  it("keeps the place while the content grows above it", async () => {
    const layout = fakeLayout("");
    const keeper = new PlaceKeeper();
    insert(keeper, layout.article, doc(1, 20));
    layout.scrollTo(116 * 9 + 40);
    insert(keeper, layout.article, `<div class="mermaid-block" data-src="x" data-h="30"></div>${doc(1, 20)}`);
    expect(layout.topOf("p:nth-child(11)")).toBe(-40);
    // The diagram is drawn (jsdom has no resize observer: the next frame corrects).
    layout.article.firstElementChild?.setAttribute("data-h", "330");
    await nextFrame();
    expect(layout.topOf("p:nth-child(11)")).toBe(-40);
    expect(keeper.holding).toBe(true);
  });

  it("lets the place go while someone else scrolls, and takes the new one once scrolling stops", () => {
    vi.useFakeTimers();
    const layout = fakeLayout("");
    const keeper = new PlaceKeeper();
    insert(keeper, layout.article, doc(1, 20));
    layout.scrollTo(116 * 9 + 40);
    insert(keeper, layout.article, doc(1, 21));
    expect(keeper.holding).toBe(true);
    layout.scrollTo(116 * 3 + 10);
    layout.pane.dispatchEvent(new Event("scroll"));
    expect(keeper.holding).toBe(false);
    vi.advanceTimersByTime(SCROLL_REST_MS);
    expect(keeper.holding).toBe(true);
    // The next insertion keeps the new place.
    insert(keeper, layout.article, `<p data-h="300">Above.</p>${doc(1, 21)}`);
    expect(layout.topOf("p:nth-child(5)")).toBe(-10);
  });

  it("holds nothing at the very top, so that the top stays in view", () => {
    vi.useFakeTimers();
    const layout = fakeLayout("");
    const keeper = new PlaceKeeper();
    insert(keeper, layout.article, doc(1, 20));
    layout.scrollTo(300);
    layout.pane.dispatchEvent(new Event("scroll"));
    layout.scrollTo(0);
    layout.pane.dispatchEvent(new Event("scroll"));
    vi.advanceTimersByTime(SCROLL_REST_MS);
    expect(keeper.holding).toBe(false);
  });

  describe("a jump to a heading holds it at the top while the content above it settles", () => {
    // A diagram above the heading, drawn (taller) after the jump set off.
    const html = `${doc(1, 5)}<div class="mermaid-block" data-h="30"></div>${doc(6, 10)}<h2 id="x" data-h="40">Target</h2>${doc(11, 30)}`;
    const grow = (layout: ReturnType<typeof fakeLayout>, h: number) =>
      layout.article.querySelector(".mermaid-block")?.setAttribute("data-h", String(h));
    const setUp = () => {
      vi.useFakeTimers();
      document.head.innerHTML = "<style>.qx-content [id] { scroll-margin-top: 64px }</style>";
      const layout = fakeLayout("");
      // The smooth scroll arrives where the heading was when it set off.
      Element.prototype.scrollIntoView = function (this: Element) {
        const top = layout.topOf(this) - 64;
        setTimeout(() => {
          layout.scrollTo(layout.pane.scrollTop + top);
          layout.pane.dispatchEvent(new Event("scroll"));
        }, 50);
      };
      return { layout, keeper: new PlaceKeeper() };
    };
    afterEach(() => Reflect.deleteProperty(Element.prototype, "scrollIntoView"));

    it("an outline entry or a '#' link: smoothly, then held where the scroll ends", () => {
      const { layout, keeper } = setUp();
      insert(keeper, layout.article, html);
      expect(keeper.jumpTo("x", true)).toBe(true);
      grow(layout, 430);
      vi.advanceTimersByTime(50 + SCROLL_REST_MS);
      expect(layout.topOf("#x")).toBe(64);
      grow(layout, 830);
      vi.advanceTimersByTime(20);
      expect(layout.topOf("#x")).toBe(64);
      expect(keeper.jumpTo("nowhere", true)).toBe(false);
    });

    it("the reader's wheel during the scroll leaves it where the reader took over", () => {
      const { layout, keeper } = setUp();
      insert(keeper, layout.article, html);
      keeper.jumpTo("x", true);
      grow(layout, 430);
      layout.pane.dispatchEvent(new Event("wheel"));
      vi.advanceTimersByTime(50 + SCROLL_REST_MS);
      expect(layout.topOf("#x")).toBe(64 + 400);
    });

    it("a link to a heading of another document: at once, and held", () => {
      const { layout, keeper } = setUp();
      insert(keeper, layout.article, doc(1, 20));
      keeper.arriveAt("/b.md", { heading: "x" });
      insert(keeper, layout.article, html, "/b.md");
      expect(layout.topOf("#x")).toBe(64);
      grow(layout, 430);
      vi.advanceTimersByTime(SCROLL_REST_MS + 20);
      expect(layout.topOf("#x")).toBe(64);
    });
  });

  it("keeps the same block first through a reflow, with the same share of it above the top", async () => {
    const layout = fakeLayout(doc(1, 20));
    const keeper = new PlaceKeeper();
    layout.scrollTo(116 * 9 + 40);
    keeper.aroundReflow(() => {
      // A bigger font: every paragraph 150 px high.
      for (const p of layout.article.querySelectorAll("p")) p.setAttribute("data-h", "150");
    });
    await nextFrame();
    expect(layout.topOf("p:nth-child(10)")).toBe(-60);
  });
});

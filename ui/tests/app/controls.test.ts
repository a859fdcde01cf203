// The outline's active entry after a jump and after scrolling, and the font size keeping the place.
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  JUMP_HOLD_MS,
  fontBigger,
  fontReset,
  fontSmaller,
  jumpToHeading,
  scrollTracker,
  trackScroll,
} from "../../src/app/controls";
import type { ViewerSession } from "../../src/app/flows";
import { makeViewer } from "./fakes";
import { fakeLayout, type FakeLayout } from "./layout";

afterEach(() => {
  document.head.innerHTML = "";
  Reflect.deleteProperty(Element.prototype, "scrollIntoView");
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

// jsdom has no scrolling into view: the stand-in moves the pane as the browser would, or not at all.
function scrollIntoViewDoes(fn: (this: Element) => void): void {
  Object.defineProperty(Element.prototype, "scrollIntoView", { configurable: true, writable: true, value: fn });
}

// Twelve sections of a 40 px heading and four 100 px paragraphs (the last one has one); headings
// have a 64 px scroll margin.
function sections(): FakeLayout {
  const html = Array.from({ length: 12 }, (_, i) => {
    const n = i + 1;
    const paragraphs = Array.from(
      { length: n === 12 ? 1 : 4 },
      (_, k) => `<p data-h="100">Text ${n}.${k + 1}</p>`,
    ).join("");
    return `<h2 id="s${n}" data-h="40">Section ${n}</h2>${paragraphs}`;
  }).join("");
  const layout = fakeLayout(html);
  document.head.innerHTML = "<style>.qx-content [id] { scroll-margin-top: 64px }</style>";
  scrollIntoViewDoes(function () {
    layout.pane.scrollTop += layout.topOf(this) - 64;
  });
  return layout;
}

function scrolled(viewer: ViewerSession, layout: FakeLayout): void {
  const event = new Event("scroll");
  Object.defineProperty(event, "target", { value: layout.pane });
  trackScroll(viewer, event);
}

describe("the outline's active entry", () => {
  it("names the clicked section once the jump arrived", () => {
    const layout = sections();
    const viewer = makeViewer(undefined);
    jumpToHeading(viewer, "s5");
    expect(viewer.store.get().activeHeadingId).toBe("s5");
    scrolled(viewer, layout);
    expect(viewer.store.get().activeHeadingId).toBe("s5");
    expect(viewer.headingJump).toBeNull();
    expect(layout.topOf("#s5")).toBe(64);
  });

  it("names the clicked section at the end of the document, where it cannot reach the top", () => {
    const layout = sections();
    const viewer = makeViewer(undefined);
    jumpToHeading(viewer, "s12");
    scrolled(viewer, layout);
    expect(layout.topOf("#s12")).toBeGreaterThan(64);
    expect(viewer.store.get().activeHeadingId).toBe("s12");
  });

  it("stays on the clicked section while the smooth scroll is under way, for a while at most", () => {
    vi.useFakeTimers();
    const layout = sections();
    const viewer = makeViewer(undefined);
    scrollIntoViewDoes(() => {});
    jumpToHeading(viewer, "s5");
    layout.scrollTo(700);
    scrolled(viewer, layout);
    expect(viewer.store.get().activeHeadingId).toBe("s5");
    // The reader's wheel stops the jump where it is.
    layout.pane.dispatchEvent(new Event("wheel"));
    vi.advanceTimersByTime(JUMP_HOLD_MS + 1);
    scrolled(viewer, layout);
    expect(viewer.store.get().activeHeadingId).toBe("s2");
  });

  it("names the section whose heading is at the pane's top after ordinary scrolling", () => {
    const layout = sections();
    const viewer = makeViewer(undefined);
    // Section 3 starts at 880 px: its heading at the top, then 60 px above it, then 9 px below the limit.
    for (const [top, id] of [
      [880, "s3"],
      [820, "s3"],
      [880 - 73, "s2"],
      [880 + 300, "s3"],
    ] as const) {
      layout.scrollTo(top);
      scrolled(viewer, layout);
      expect(viewer.store.get().activeHeadingId, `at ${top}`).toBe(id);
    }
  });
});

describe("the scroll listener", () => {
  it("tracks the scrolls of a frame once, as the frame starts, with the reading pane's progress", () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => frames.push(cb));
    vi.stubGlobal("cancelAnimationFrame", () => {});
    const layout = sections();
    const viewer = makeViewer(undefined);
    const { onScroll } = scrollTracker(viewer);
    const scrollOf = (target: Element) => {
      const event = new Event("scroll");
      Object.defineProperty(event, "target", { value: target });
      onScroll(event);
    };
    for (const top of [300, 880, 1200]) {
      layout.scrollTo(top);
      scrollOf(layout.pane);
    }
    // A side-bar scroll in the same frame moves no progress.
    scrollOf(document.body.appendChild(document.createElement("aside")));
    expect(frames).toHaveLength(1);
    expect(viewer.store.get()).toMatchObject({ activeHeadingId: null, scrollProgress: 0 });
    frames[0](0);
    const scrollable = layout.pane.scrollHeight - layout.pane.clientHeight;
    expect(viewer.store.get()).toMatchObject({ activeHeadingId: "s3", scrollProgress: 1200 / scrollable });
  });
});

describe("the font size", () => {
  const cases: [string, (viewer: ViewerSession) => void, number][] = [
    ["bigger", fontBigger, 1.1],
    ["smaller", fontSmaller, 0.9],
    ["reset", fontReset, 1],
  ];
  for (const [name, change, scale] of cases) {
    it(`${name}: keeps the first visible block while the text reflows`, async () => {
      const layout = sections();
      const viewer = makeViewer(undefined, { fontScale: name === "reset" ? 1.3 : 1 });
      layout.scrollTo(880 + 40 + 150);
      // The text reflows with the scale (the view writes it into the article's style).
      viewer.store.subscribe((s) => {
        for (const p of layout.article.querySelectorAll("p"))
          p.setAttribute("data-h", String(Math.round(100 * s.fontScale)));
      });
      change(viewer);
      await new Promise((resolve) => requestAnimationFrame(resolve));
      expect(viewer.store.get().fontScale).toBe(scale);
      // "Text 3.2" had half of it above the top, and has again.
      const p = [...layout.article.querySelectorAll("p")].find((e) => e.textContent === "Text 3.2");
      expect(layout.topOf(p!)).toBe(-Math.round(100 * scale) / 2);
    });
  }
});

// The heading at the top of the reading area and the progress of a scrolled pane.
import { afterEach, describe, expect, it } from "vitest";
import { headingNearTop, paneProgress } from "../../src/app/scroll";

afterEach(() => {
  document.body.innerHTML = "";
});

// jsdom lays nothing out, so each heading gets the top its test gives it.
function article(headings: [string, string, number][]): void {
  const el = document.body.appendChild(document.createElement("article"));
  el.className = "qx-content";
  for (const [tag, id, top] of headings) {
    const h = el.appendChild(document.createElement(tag));
    h.id = id;
    h.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: top, width: 100, height: 20 });
  }
}

describe("headingNearTop", () => {
  const cases: [string, [string, string, number][], string | null][] = [
    ["the lowest heading at most 80 px down", [["h1", "a", -300], ["h2", "b", -20], ["h2", "c", 200]], "b"],
    ["80 px exactly still counts", [["h1", "a", -10], ["h2", "b", 80]], "b"],
    ["81 px does not", [["h1", "a", -10], ["h2", "b", 81]], "a"],
    ["none above the limit", [["h1", "a", 100], ["h2", "b", 400]], null],
    ["the first of equal tops", [["h2", "x", 10], ["h3", "y", 10]], "x"],
    ["levels 4 to 6 never", [["h1", "a", -500], ["h4", "d", 0], ["h5", "e", 5], ["h6", "f", 6]], "a"],
    ["a heading without id gives none", [["h1", "a", -500], ["h2", "", 0]], null],
  ];
  for (const [name, headings, id] of cases) {
    it(name, () => {
      article(headings);
      expect(headingNearTop()).toBe(id);
    });
  }
  it("looks only inside the article", () => {
    const outside = document.body.appendChild(document.createElement("h1"));
    outside.id = "outside";
    outside.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: 0, width: 1, height: 1 });
    expect(headingNearTop()).toBeNull();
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

// The shortcut table: order, the text-field rule, modifiers, Ctrl+F and the step keys; the reading keys and where
// they go; Escape handing the keys back to the reading pane.
import { afterEach, describe, expect, it } from "vitest";
import {
  LINE_STEP_PX,
  PAGE_OVERLAP_PX,
  focusReadingPane,
  handleShortcut,
  isTextField,
  paneForKeys,
  scrollStepOf,
  scrolledOffsets,
} from "../../src/app/keyboard";
import type { ViewerState } from "../../src/app/state";
import { openFile } from "../../src/app/flows";
import { filesBridge, makeViewer, settle } from "./fakes";

afterEach(() => {
  document.body.innerHTML = "";
});

function press(key: string, target: EventTarget, init: KeyboardEventInit = {}): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
  Object.defineProperty(event, "target", { value: target });
  return event;
}

const doc = { path: "/a.md", name: "a.md", dir: "/", content: "x", encoding: "UTF-8", size: 1, modified_at: 0 };

describe("single keys outside text fields", () => {
  const cases: [string, string, Partial<ViewerState>, Partial<ViewerState>, KeyboardEventInit?][] = [
    ["+ enlarges", "+", { fontScale: 1 }, { fontScale: 1.1 }],
    ["= enlarges like +", "=", { fontScale: 1.5 }, { fontScale: 1.6 }],
    ["+ stops at 1.6", "+", { fontScale: 1.6 }, { fontScale: 1.6 }],
    ["- shrinks", "-", { fontScale: 1 }, { fontScale: 0.9 }],
    ["- stops at 0.8", "-", { fontScale: 0.8 }, { fontScale: 0.8 }],
    ["0 resets", "0", { fontScale: 1.4 }, { fontScale: 1 }],
    ["t switches the theme", "t", { theme: "light" }, { theme: "dark" }],
    ["T switches back", "T", { theme: "dark" }, { theme: "light" }],
    ["s moves rendered to source", "s", { viewMode: "rendered" }, { viewMode: "source" }],
    ["S moves source to split", "S", { viewMode: "source" }, { viewMode: "split" }],
    ["s moves split to rendered", "s", { viewMode: "split" }, { viewMode: "rendered" }],
    ["w closes a document", "w", { doc }, { doc: null }],
    ["W leaves the paste screen", "W", { pastedText: "" }, { pastedText: null }],
    ["w closes previewed text", "w", { pastedText: "# x" }, { pastedText: null }],
    ["Ctrl+S acts as S", "s", { viewMode: "rendered" }, { viewMode: "source" }, { ctrlKey: true }],
    ["Ctrl+0 acts as 0", "0", { fontScale: 0.9 }, { fontScale: 1 }, { ctrlKey: true }],
    ["Escape closes the lightbox", "Escape", { lightboxSrc: "data:x" }, { lightboxSrc: null }],
  ];
  for (const [name, key, from, to, init] of cases) {
    it(name, () => {
      const viewer = makeViewer(undefined, from);
      const button = document.body.appendChild(document.createElement("button"));
      const event = press(key, button, init);
      handleShortcut(viewer, event);
      expect(viewer.store.get()).toMatchObject(to);
      expect(event.defaultPrevented).toBe(false);
    });
  }

  it("W on the home screen and Escape without a lightbox change nothing", () => {
    const viewer = makeViewer(undefined);
    const before = viewer.store.get();
    handleShortcut(viewer, press("w", document.body));
    handleShortcut(viewer, press("Escape", document.body));
    handleShortcut(viewer, press("x", document.body));
    expect(viewer.store.get()).toBe(before);
  });
});

describe("history keys", () => {
  it("go back and forward with Alt+arrows and Backspace, and Backspace edits inside a text field", async () => {
    const bridge = filesBridge({ "/a.md": "A", "/b.md": "B" });
    const viewer = makeViewer(bridge);
    await openFile(viewer, "/a.md");
    await openFile(viewer, "/b.md");
    const shown = () => viewer.store.get().doc?.path;
    const button = document.body.appendChild(document.createElement("button"));
    const field = document.body.appendChild(document.createElement("input"));
    const steps: [string, EventTarget, KeyboardEventInit, string | undefined, boolean][] = [
      ["ArrowLeft", button, { altKey: true }, "/a.md", true],
      ["ArrowRight", button, { altKey: true }, "/b.md", true],
      ["Backspace", field, {}, "/b.md", false],
      ["Backspace", button, {}, "/a.md", true],
      ["Backspace", button, { shiftKey: true }, "/b.md", true],
      ["ArrowLeft", button, { altKey: true, ctrlKey: true }, "/b.md", false],
    ];
    for (const [key, target, init, path, prevented] of steps) {
      const event = press(key, target, init);
      handleShortcut(viewer, event);
      await settle();
      expect([key, init, shown(), event.defaultPrevented]).toEqual([key, init, path, prevented]);
    }
  });
});

describe("inside text fields", () => {
  const fields = ["input", "textarea", "select"] as const;
  for (const tag of fields) {
    it(`letters, digits and signs typed into a ${tag} trigger nothing`, () => {
      const viewer = makeViewer(undefined, { doc, fontScale: 1.2, theme: "light" });
      const field = document.body.appendChild(document.createElement(tag));
      const before = viewer.store.get();
      for (const key of ["s", "t", "w", "+", "=", "-", "0"]) handleShortcut(viewer, press(key, field));
      expect(viewer.store.get()).toBe(before);
    });
  }
  it("Escape still closes the lightbox from a text field", () => {
    const viewer = makeViewer(undefined, { lightboxSrc: "data:x" });
    handleShortcut(viewer, press("Escape", document.body.appendChild(document.createElement("input"))));
    expect(viewer.store.get().lightboxSrc).toBeNull();
  });
  it("knows what a text field is", () => {
    const input = (type: string) => Object.assign(document.createElement("input"), { type });
    expect([
      isTextField(document.createElement("input")),
      isTextField(input("search")),
      isTextField(input("number")),
      isTextField(document.createElement("textarea")),
      isTextField(document.createElement("select")),
      isTextField(document.createElement("button")),
      isTextField(input("checkbox")),
      isTextField(input("radio")),
      isTextField(null),
    ]).toEqual([true, true, true, true, true, false, false, false, false]);
  });
  it("acts on single keys while the remote-images check box has the focus", () => {
    const viewer = makeViewer(undefined, { doc, theme: "light", viewMode: "rendered" });
    const box = document.body.appendChild(Object.assign(document.createElement("input"), { type: "checkbox" }));
    handleShortcut(viewer, press("t", box));
    handleShortcut(viewer, press("s", box));
    expect(viewer.store.get()).toMatchObject({ theme: "dark", viewMode: "source" });
  });
});

describe("Ctrl+F and Cmd+F", () => {
  for (const init of [{ ctrlKey: true }, { metaKey: true }, { ctrlKey: true, shiftKey: true }]) {
    it(`focus the search box and select its text (${JSON.stringify(init)})`, () => {
      const viewer = makeViewer(undefined, { doc });
      const box = document.body.appendChild(document.createElement("input"));
      box.className = "search";
      box.value = "needle";
      const event = press(init.shiftKey ? "F" : "f", box, init);
      handleShortcut(viewer, event);
      expect(event.defaultPrevented).toBe(true);
      expect(document.activeElement).toBe(box);
      expect([box.selectionStart, box.selectionEnd]).toEqual([0, 6]);
    });
  }
  it("only cancel the web view's find where there is no search box", () => {
    const viewer = makeViewer(undefined);
    const before = viewer.store.get();
    const event = press("f", document.body, { ctrlKey: true });
    handleShortcut(viewer, event);
    expect(event.defaultPrevented).toBe(true);
    expect(viewer.store.get()).toBe(before);
  });
  it("plain f does nothing", () => {
    const viewer = makeViewer(undefined, { doc });
    const event = press("f", document.body);
    handleShortcut(viewer, event);
    expect(event.defaultPrevented).toBe(false);
  });
});

describe("Ctrl+O and Cmd+O", () => {
  it("open the file dialog and then the chosen file, from the home screen or a document", async () => {
    for (const overrides of [{}, { doc }]) {
      const bridge = filesBridge({ "/b.md": "# B" }, { dialog_open: async () => "/b.md" });
      const viewer = makeViewer(bridge, overrides);
      const event = press("o", document.body, { ctrlKey: true });
      handleShortcut(viewer, event);
      await settle(30);
      expect(event.defaultPrevented).toBe(true);
      expect(viewer.store.get().doc?.path).toBe("/b.md");
    }
  });
  it("plain o opens nothing", async () => {
    const bridge = filesBridge({}, { dialog_open: async () => null });
    handleShortcut(makeViewer(bridge), press("o", document.body));
    await settle();
    expect(bridge.callsOf("dialog_open")).toEqual([]);
  });
});

describe("F3 and Ctrl+G", () => {
  // With no search text yet, the step keys open the search box; on screens without a document they are left alone.
  it.each([
    ["F3", {}],
    ["F3", { shiftKey: true }],
    ["g", { ctrlKey: true }],
    ["G", { ctrlKey: true, shiftKey: true }],
  ])("%s %j opens the search box while nothing is searched", (key, init) => {
    const viewer = makeViewer(undefined, { doc });
    document.body.innerHTML = '<main class="content" tabindex="0"></main><input class="search">';
    const event = press(key, document.body, init);
    handleShortcut(viewer, event);
    expect(event.defaultPrevented).toBe(true);
    expect(document.activeElement?.matches("input.search")).toBe(true);
  });

  it("are left alone without a document, and plain g is no step", () => {
    const viewer = makeViewer(undefined);
    const event = press("F3", document.body);
    handleShortcut(viewer, event);
    expect(event.defaultPrevented).toBe(false);
    document.body.innerHTML = '<main class="content" tabindex="0"></main>';
    const g = press("g", document.body);
    handleShortcut(viewer, g);
    expect(g.defaultPrevented).toBe(false);
  });
});

/** A pane of `height` px showing `scrollHeight` px, whose offsets can be set as in a browser. */
function fakePane(
  tag: "main" | "pre",
  className: string,
  { height = 500, scrollHeight = 5000, width = 400, scrollWidth = 1000 } = {},
) {
  const el = document.body.appendChild(document.createElement(tag));
  el.className = className;
  el.tabIndex = 0;
  let top = 0;
  let left = 0;
  Object.defineProperties(el, {
    clientHeight: { value: height },
    scrollHeight: { value: scrollHeight },
    clientWidth: { value: width },
    scrollWidth: { value: scrollWidth },
    scrollTop: { get: () => top, set: (v: number) => (top = v) },
    scrollLeft: { get: () => left, set: (v: number) => (left = v) },
  });
  return el;
}

describe("reading keys", () => {
  it("know their step: pages, lines, the ends, Shift+Space back; other chords are not reading keys", () => {
    const step = (key: string, init: Partial<KeyboardEvent> = {}) =>
      scrollStepOf({ key, shiftKey: false, ctrlKey: false, altKey: false, metaKey: false, ...init });
    expect(step("PageDown")).toEqual({ axis: "y", size: "page", direction: 1 });
    expect(step("PageUp")).toEqual({ axis: "y", size: "page", direction: -1 });
    expect(step(" ")).toEqual({ axis: "y", size: "page", direction: 1 });
    expect(step(" ", { shiftKey: true })).toEqual({ axis: "y", size: "page", direction: -1 });
    expect(step("End")).toEqual({ axis: "y", size: "end", direction: 1 });
    expect(step("Home")).toEqual({ axis: "y", size: "end", direction: -1 });
    expect(step("Home", { ctrlKey: true })).toEqual({ axis: "y", size: "end", direction: -1 });
    expect(step("ArrowDown")).toEqual({ axis: "y", size: "line", direction: 1 });
    expect(step("ArrowUp")).toEqual({ axis: "y", size: "line", direction: -1 });
    expect(step("ArrowRight")).toEqual({ axis: "x", size: "line", direction: 1 });
    expect(step("ArrowLeft")).toEqual({ axis: "x", size: "line", direction: -1 });
    expect([
      step("t"),
      step("PageDown", { ctrlKey: true }),
      step("ArrowDown", { altKey: true }),
      step(" ", { metaKey: true }),
    ]).toEqual([null, null, null, null]);
  });

  it("move a pane by a page less the overlap, a line, or to an end, and never past the ends", () => {
    const pane = {
      scrollTop: 100,
      scrollLeft: 0,
      scrollHeight: 2000,
      scrollWidth: 400,
      clientHeight: 500,
      clientWidth: 400,
    };
    expect(scrolledOffsets(pane, { axis: "y", size: "page", direction: 1 })).toEqual({
      top: 100 + 500 - PAGE_OVERLAP_PX,
      left: 0,
    });
    expect(scrolledOffsets(pane, { axis: "y", size: "page", direction: -1 })).toEqual({ top: 0, left: 0 });
    expect(scrolledOffsets(pane, { axis: "y", size: "line", direction: 1 })).toEqual({
      top: 100 + LINE_STEP_PX,
      left: 0,
    });
    expect(scrolledOffsets(pane, { axis: "y", size: "end", direction: 1 })).toEqual({ top: 1500, left: 0 });
    expect(scrolledOffsets({ ...pane, scrollTop: 1400 }, { axis: "y", size: "page", direction: 1 })).toEqual({
      top: 1500,
      left: 0,
    });
    expect(scrolledOffsets(pane, { axis: "y", size: "end", direction: -1 })).toEqual({ top: 0, left: 0 });
    // Sideways only as far as there is to see; a short pane keeps 0.
    expect(scrolledOffsets(pane, { axis: "x", size: "line", direction: 1 })).toEqual({ top: 100, left: 0 });
    expect(scrolledOffsets({ ...pane, scrollWidth: 1000 }, { axis: "x", size: "line", direction: 1 })).toEqual({
      top: 100,
      left: LINE_STEP_PX,
    });
    // A small pane still moves by most of its height.
    expect(
      scrolledOffsets({ ...pane, scrollTop: 0, clientHeight: 100 }, { axis: "y", size: "page", direction: 1 }).top,
    ).toBe(80);
  });

  it("go to the reading pane when no control has the focus, to a focused pane, and never to a control", () => {
    const rendered = fakePane("main", "content");
    const source = fakePane("pre", "source pane");
    const link = rendered.appendChild(document.createElement("a"));
    link.href = "#x";
    const button = document.body.appendChild(document.createElement("button"));
    const search = document.body.appendChild(document.createElement("input"));
    expect(paneForKeys(document.body)).toBe(rendered);
    expect(paneForKeys(null)).toBe(rendered);
    expect(paneForKeys(document.documentElement)).toBe(rendered);
    expect(paneForKeys(source)).toBe(source);
    expect(paneForKeys(link)).toBe(rendered);
    expect(paneForKeys(button)).toBeNull();
    expect(paneForKeys(search)).toBeNull();
  });

  it("scroll the reading pane from the page itself and cancel the web view's own handling", () => {
    const viewer = makeViewer(undefined, { doc });
    const pane = fakePane("main", "content");
    const keys: [string, KeyboardEventInit, number][] = [
      ["PageDown", {}, 460],
      [" ", {}, 920],
      [" ", { shiftKey: true }, 460],
      ["PageUp", {}, 0],
      ["End", {}, 4500],
      ["ArrowUp", {}, 4460],
      ["Home", {}, 0],
      ["ArrowDown", {}, 40],
    ];
    for (const [key, init, top] of keys) {
      const event = press(key, document.body, init);
      handleShortcut(viewer, event);
      expect([key, init, pane.scrollTop, event.defaultPrevented]).toEqual([key, init, top, true]);
    }
    expect(viewer.store.get().doc).toBe(doc);
  });

  it("scroll the focused source pane in split view, and leave the rendered one", () => {
    const viewer = makeViewer(undefined, { doc, viewMode: "split" });
    const rendered = fakePane("main", "content");
    const source = fakePane("pre", "source pane");
    handleShortcut(viewer, press("PageDown", source));
    expect([rendered.scrollTop, source.scrollTop]).toEqual([0, 460]);
    handleShortcut(viewer, press("PageDown", document.body));
    expect([rendered.scrollTop, source.scrollTop]).toEqual([460, 460]);
  });

  it("leave controls, text fields and an open lightbox alone", () => {
    const pane = fakePane("main", "content");
    const viewer = makeViewer(undefined, { doc });
    for (const target of [
      document.body.appendChild(document.createElement("button")),
      document.body.appendChild(document.createElement("input")),
      document.body.appendChild(document.createElement("select")),
      document.body.appendChild(document.createElement("textarea")),
    ]) {
      for (const key of ["PageDown", " ", "End", "ArrowDown"]) {
        const event = press(key, target);
        handleShortcut(viewer, event);
        expect(event.defaultPrevented).toBe(false);
      }
    }
    const lightboxed = makeViewer(undefined, { doc, lightboxSrc: "data:x" });
    const event = press("PageDown", document.body);
    handleShortcut(lightboxed, event);
    expect([pane.scrollTop, event.defaultPrevented]).toEqual([0, false]);
  });

  it("do nothing on screens without a reading pane", () => {
    const viewer = makeViewer(undefined);
    const event = press("PageDown", document.body);
    handleShortcut(viewer, event);
    expect(event.defaultPrevented).toBe(false);
  });
});

describe("handing the keys back to the reading pane", () => {
  it("focuses the reading pane without scrolling it", () => {
    expect(focusReadingPane()).toBe(false);
    const pane = fakePane("main", "content");
    pane.scrollTop = 300;
    expect(focusReadingPane()).toBe(true);
    expect(document.activeElement).toBe(pane);
    expect(pane.scrollTop).toBe(300);
  });

  it("moves the focus from a toolbar or side-bar control to the pane on Escape", () => {
    const viewer = makeViewer(undefined, { doc });
    const pane = fakePane("main", "content");
    const bar = document.body.appendChild(document.createElement("header"));
    bar.className = "topbar";
    const side = document.body.appendChild(document.createElement("aside"));
    side.className = "sidebar";
    const controls = [
      bar.appendChild(document.createElement("select")),
      bar.appendChild(Object.assign(document.createElement("input"), { type: "checkbox" })),
      bar.appendChild(Object.assign(document.createElement("input"), { className: "search" })),
      bar.appendChild(document.createElement("button")),
      side.appendChild(document.createElement("button")),
    ];
    for (const control of controls) {
      control.focus();
      handleShortcut(viewer, press("Escape", control));
      expect(document.activeElement).toBe(pane);
    }
    // Then a single letter acts again.
    handleShortcut(viewer, press("t", pane));
    expect(viewer.store.get().theme).toBe("dark");
  });

  it("leaves the focus where it is on Escape elsewhere, and an open lightbox closes first", () => {
    const pane = fakePane("main", "content");
    const other = document.body.appendChild(document.createElement("button"));
    other.focus();
    handleShortcut(makeViewer(undefined, { doc }), press("Escape", other));
    expect(document.activeElement).toBe(other);
    const bar = document.body.appendChild(document.createElement("header"));
    bar.className = "topbar";
    const select = bar.appendChild(document.createElement("select"));
    select.focus();
    const viewer = makeViewer(undefined, { doc, lightboxSrc: "data:x" });
    handleShortcut(viewer, press("Escape", select));
    expect(viewer.store.get().lightboxSrc).toBeNull();
    expect(document.activeElement).toBe(select);
    expect(pane.scrollTop).toBe(0);
  });
});

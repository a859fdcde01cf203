// The shortcut table: order, the text-field rule, modifiers and Ctrl+F.
import { afterEach, describe, expect, it } from "vitest";
import { handleShortcut, isTextField } from "../../src/app/keyboard";
import type { ViewerState } from "../../src/app/state";
import { makeViewer } from "./fakes";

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
    expect([
      isTextField(document.createElement("input")),
      isTextField(document.createElement("textarea")),
      isTextField(document.createElement("select")),
      isTextField(document.createElement("button")),
      isTextField(null),
    ]).toEqual([true, true, true, false, false]);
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

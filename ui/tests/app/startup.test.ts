// The start-up sequence: stored settings, globals, title, listeners and the shell subscriptions.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { addRecent } from "../../src/app/state";
import { startViewer } from "../../src/app/startup";
import { FakeBridge, filesBridge, makeViewer, settle } from "./fakes";

beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
  document.documentElement.removeAttribute("data-theme");
});

describe("start", () => {
  it("shows the theme, writes language and font scale, installs the hook and sets the title", async () => {
    const viewer = makeViewer(undefined, { theme: "dark", lang: "ja", fontScale: 2 });
    const stop = startViewer(viewer);
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    // The start theme may be the desktop's: only the reader's own choice is stored.
    expect(localStorage.getItem("qx-theme")).toBeNull();
    expect(localStorage.getItem("quex-lang")).toBe("ja");
    expect(window.__QUEX_LANG__).toBe("ja");
    expect(localStorage.getItem("qx-font-scale")).toBe("2");
    expect(localStorage.getItem("qx-recent")).toBeNull();
    expect(document.title).toBe("QUEX");
    expect(typeof window.__quexTestImport).toBe("function");
    window.__quexTestImport?.("# hook");
    await settle();
    expect(viewer.store.get().pastedText).toBe("# hook");
    expect(viewer.store.get().renderResult?.html).toBe("<p># hook</p>");
    stop();
    expect(window.__quexTestImport).toBeUndefined();
  });

  it("writes every later change of a stored setting at once", () => {
    const viewer = makeViewer(undefined);
    const stop = startViewer(viewer);
    viewer.store.set({ theme: "dark", fontScale: 1.1, lang: "de" });
    viewer.store.set((s) => ({ recent: addRecent(s.recent, { path: "/r.md", folder: false }) }));
    expect(document.documentElement.getAttribute("data-theme")).toBe("dark");
    expect(localStorage.getItem("qx-theme")).toBe("dark");
    expect(localStorage.getItem("qx-font-scale")).toBe("1.1");
    expect(localStorage.getItem("quex-lang")).toBe("de");
    expect(localStorage.getItem("qx-recent")).toBe('["/r.md"]');
    stop();
  });

  it("follows the desktop's colour scheme until the reader chooses a theme", () => {
    const listeners: (() => void)[] = [];
    const desktop = {
      matches: false,
      addEventListener: (_: string, f: () => void) => listeners.push(f),
      removeEventListener: () => {},
    };
    vi.stubGlobal("matchMedia", () => desktop);
    const viewer = makeViewer(undefined, { theme: "light" });
    const stop = startViewer(viewer);
    const desktopTurns = (dark: boolean) => {
      desktop.matches = dark;
      for (const f of listeners) f();
      return document.documentElement.getAttribute("data-theme");
    };
    expect(desktopTurns(true)).toBe("dark");
    expect(desktopTurns(false)).toBe("light");
    expect(localStorage.getItem("qx-theme")).toBeNull();
    viewer.store.set({ theme: "dark" }); // the reader's choice
    expect(localStorage.getItem("qx-theme")).toBe("dark");
    expect(desktopTurns(false)).toBe("dark");
    stop();
    vi.unstubAllGlobals();
  });

  it("makes no native subscription and no call outside the shell", () => {
    const viewer = makeViewer(undefined);
    const stop = startViewer(viewer);
    viewer.store.set({
      doc: { path: "/a.md", name: "a.md", dir: "/", content: "", encoding: "UTF-8", size: 0, modified_at: 0 },
    });
    expect(document.title).toBe("a.md — QUEX");
    stop();
  });
});

describe("inside the shell", () => {
  it("subscribes to changes and drops, polls once, and sets the native title", async () => {
    const bridge = filesBridge({ "/a.md": "# A" });
    const viewer = makeViewer(bridge);
    const stop = startViewer(viewer);
    await settle();
    expect([...bridge.handlers.keys()].sort()).toEqual(["drag-drop", "file-changed", "folder-changed"]);
    expect(bridge.callsOf("take_pending_open")).toHaveLength(1);
    expect(bridge.callsOf("set_title")).toEqual([{ title: "QUEX" }]);
    bridge.emit("drag-drop", { type: "drop", paths: ["/a.md", "/b.md"] });
    await settle(20);
    expect(viewer.store.get().doc?.path).toBe("/a.md");
    expect(bridge.callsOf("set_title")).toEqual([{ title: "QUEX" }, { title: "a.md — QUEX" }]);
    stop();
    expect([...bridge.handlers.values()].every((set) => set.size === 0)).toBe(true);
  });

  it("ignores a failing native title", async () => {
    const bridge = new FakeBridge(
      {},
      {
        take_pending_open: () => [],
        set_title: () => {
          throw "permission denied";
        },
      },
    );
    const viewer = makeViewer(bridge);
    const stop = startViewer(viewer);
    await settle();
    expect(document.title).toBe("QUEX");
    expect(viewer.store.get().status).toEqual({ key: "ready" });
    stop();
  });

  it("drops a malformed event payload", async () => {
    const bridge = filesBridge({ "/a.md": "x" });
    const viewer = makeViewer(bridge);
    const stop = startViewer(viewer);
    bridge.emit("drag-drop", { type: "drop", paths: "/a.md" });
    bridge.emit("file-changed", 42);
    await settle();
    expect(bridge.callsOf("read_markdown")).toEqual([]);
    stop();
  });
});

// The open, render, reload, close, drop, pending-open and paste flows against a fake host.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  closeDocument,
  handleDragDrop,
  openFile,
  pollPendingOpen,
  previewPaste,
  reloadFromDisk,
  renderText,
  runOpenDialog,
  startPaste,
  cancelPaste,
  MARKDOWN_FILTER,
  imageBoxesOf,
} from "../../src/app/flows";
import { trackScroll } from "../../src/app/controls";
import type { ViewerSession } from "../../src/app/flows";
import { ReadingPlaces } from "../../src/app/readingPlaces";
import type { Arrival } from "../../src/app/scroll";
import { renderMarkdown } from "../../src/render";
import { FakeBridge, fileRecord, filesBridge, makeViewer, settle } from "./fakes";
import type { ViewerState } from "../../src/app/state";
import { say } from "../../src/i18n";

function fragmentText(html: string): string {
  const root = document.createElement("div");
  root.innerHTML = html;
  return root.textContent ?? "";
}

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

/** The status line as the reader sees it. */
function shown(state: Pick<ViewerState, "lang" | "status">): string {
  return say(state.lang, state.status);
}

describe("openFile", () => {
  it("shows, remembers and watches the file, then reports the open and the render in that order", async () => {
    const bridge = filesBridge({ "/d/a.md": "# A\n\nHello 世界" });
    const viewer = makeViewer(bridge, { recent: [{ path: "/d/b.md", folder: false }] });
    const statuses: string[] = [];
    viewer.store.subscribe((s, prev) => {
      if (s.status !== prev.status) statuses.push(shown(s));
    });
    await openFile(viewer, "/d/a.md");
    const s = viewer.store.get();
    expect(s.doc).toEqual(fileRecord("/d/a.md", "# A\n\nHello 世界"));
    expect(s.recent).toEqual([
      { path: "/d/a.md", folder: false },
      { path: "/d/b.md", folder: false },
    ]);
    expect(bridge.callsOf("watch_file")).toEqual([{ path: "/d/a.md" }]);
    expect(console.log).toHaveBeenCalledWith("[QUEX] File opened:", "a.md");
    await settle();
    expect(viewer.store.get().renderResult?.html).toBe("<p># A\n\nHello 世界</p>");
    expect(statuses[0]).toMatch(/^已打开 a\.md（UTF-8，0\.0 KB）$/);
    expect(statuses[1]).toMatch(/^渲染完成 \d+ms · 4 字$/);
    expect(statuses).toHaveLength(2);
  });

  it("reads the boxes of the document's local images before its render is shown", async () => {
    const box = { width: 800, height: 400, ratio_only: false };
    const bridge = filesBridge(
      { "/d/a.md": '<img src="a.png"><img src="b.png"><img src="https://x/c.png"><img src="a.png">' },
      { read_image_box: (args) => (args.relPath === "a.png" ? box : Promise.reject("资源不存在: b.png")) },
    );
    const viewer = makeViewer(bridge);
    let boxesWhenShown: unknown = null;
    viewer.store.subscribe((s, prev) => {
      if (s.renderResult !== prev.renderResult && s.renderResult)
        boxesWhenShown = [...imageBoxesOf(viewer, "/d/a.md", null)];
    });
    await openFile(viewer, "/d/a.md");
    await settle();
    expect(bridge.callsOf("read_image_box")).toEqual([
      { mdPath: "/d/a.md", relPath: "a.png" },
      { mdPath: "/d/a.md", relPath: "b.png" },
    ]);
    expect(boxesWhenShown).toEqual([["a.png", box]]);
    expect(imageBoxesOf(viewer, "/d/other.md", null).size).toBe(0);
  });

  it("watches the requested path even when the host reports another one", async () => {
    const bridge = new FakeBridge(
      {},
      {
        read_markdown: () => fileRecord("/real/a.md"),
        watch_file: () => null,
      },
    );
    const viewer = makeViewer(bridge);
    await openFile(viewer, "./a.md");
    expect(bridge.callsOf("watch_file")).toEqual([{ path: "./a.md" }]);
    expect(viewer.store.get().recent).toEqual([{ path: "./a.md", folder: false }]);
  });

  it("changes only the status and the refused path when the read fails", async () => {
    const viewer = makeViewer(filesBridge({}), {
      recent: [{ path: "/gone.md", folder: false }],
      pastedText: "# pasted",
    });
    const before = viewer.store.get();
    await openFile(viewer, "/gone.md");
    const after = viewer.store.get();
    expect(shown(after)).toBe("打开失败：无法读取文件: No such file or directory (os error 2)");
    expect(after.refusedPath).toBe("/gone.md");
    expect({ ...after, status: before.status, refusedPath: null }).toEqual(before);
  });

  it("keeps the document and the new recent list when the watch fails", async () => {
    const bridge = filesBridge(
      { "/a.md": "x" },
      {
        watch_file: () => {
          throw "监视失败: x";
        },
      },
    );
    const viewer = makeViewer(bridge);
    const statuses: string[] = [];
    viewer.store.subscribe((next, prev) => {
      if (next.status !== prev.status) statuses.push(shown(next));
    });
    await openFile(viewer, "/a.md");
    await settle();
    const s = viewer.store.get();
    expect(s.doc?.path).toBe("/a.md");
    expect(s.recent).toEqual([{ path: "/a.md", folder: false }]);
    // The render writes its own status too; whichever comes later stays.
    expect(statuses).toContain("打开失败：监视失败: x");
    expect(statuses.some((t) => t.startsWith("已打开"))).toBe(false);
  });

  it("fails with Desktop only outside the shell", async () => {
    const viewer = makeViewer(undefined);
    await openFile(viewer, "/a.md");
    expect(shown(viewer.store.get())).toBe("打开失败：Desktop only");
    expect(viewer.store.get().doc).toBeNull();
  });

  it("drops pasted text when a file opens", async () => {
    const viewer = makeViewer(filesBridge({ "/a.md": "x" }), { pastedText: "# pasted" });
    await openFile(viewer, "/a.md");
    expect(viewer.store.get().pastedText).toBeNull();
  });
});

describe("renderText", () => {
  it("stores the result and its diagnostics and writes the render status", async () => {
    const viewer = makeViewer(undefined);
    await renderText(viewer, "Hello, 世界 2024");
    const s = viewer.store.get();
    expect(s.renderResult?.html).toBe("<p>Hello, 世界 2024</p>");
    expect(s.diagnostics).toEqual([]);
    expect(shown(s)).toMatch(/^渲染完成 \d+ms · 4 字$/);
  });
});

describe("closeDocument", () => {
  it("returns home and keeps every setting, the search text and the status", async () => {
    const viewer = makeViewer(filesBridge({ "/a.md": "x" }));
    await openFile(viewer, "/a.md");
    await settle();
    viewer.store.set({
      viewMode: "split",
      searchText: "x",
      allowRemoteImages: true,
      frontMatterOpen: true,
      fontScale: 1.2,
    });
    const before = viewer.store.get();
    closeDocument(viewer);
    const after = viewer.store.get();
    expect([after.doc, after.pastedText, after.renderResult]).toEqual([null, null, null]);
    expect(after).toMatchObject({
      viewMode: "split",
      searchText: "x",
      allowRemoteImages: true,
      frontMatterOpen: true,
      fontScale: 1.2,
      status: before.status,
      recent: [{ path: "/a.md", folder: false }],
      diagnostics: before.diagnostics,
    });
  });
});

describe("the paste flow", () => {
  it("goes to the paste screen, previews text and cancels", async () => {
    const viewer = makeViewer(undefined);
    startPaste(viewer);
    expect(viewer.store.get().pastedText).toBe("");
    await previewPaste(viewer, "");
    expect(viewer.store.get().pastedText).toBe("");
    expect(shown(viewer.store.get())).toMatch(/ · 0 字$/);
    await previewPaste(viewer, "# Hi");
    expect(viewer.store.get().pastedText).toBe("# Hi");
    expect(viewer.store.get().renderResult?.html).toBe("<p># Hi</p>");
    cancelPaste(viewer);
    expect(viewer.store.get().pastedText).toBeNull();
  });
});

describe("the open dialog", () => {
  it("alerts outside the shell and calls nothing", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    const viewer = makeViewer(undefined);
    await runOpenDialog(viewer);
    expect(alert).toHaveBeenCalledWith("网页预览模式请使用「Paste Markdown」；桌面版支持Open。");
    expect(viewer.store.get().doc).toBeNull();
  });
  it("asks with the Markdown filter and opens the chosen path", async () => {
    const bridge = filesBridge({ "/a.md": "x" }, { dialog_open: () => "/a.md" });
    const viewer = makeViewer(bridge);
    await runOpenDialog(viewer);
    expect(bridge.callsOf("dialog_open")).toEqual([{ filters: [MARKDOWN_FILTER], title: "打开 Markdown 文件" }]);
    expect(MARKDOWN_FILTER).toEqual({ name: "Markdown", extensions: ["md", "markdown", "mdown", "mkd", "txt"] });
    expect(viewer.store.get().doc?.path).toBe("/a.md");
  });
  it("does nothing when cancelled", async () => {
    const bridge = filesBridge({}, { dialog_open: () => null });
    const viewer = makeViewer(bridge);
    const before = viewer.store.get();
    await runOpenDialog(viewer);
    expect(viewer.store.get()).toBe(before);
    expect(bridge.callsOf("read_markdown")).toEqual([]);
  });
});

describe("pending opens", () => {
  const failing = (from: number, list: string[]) => (_a: Record<string, unknown>, call: number) => {
    if (call < from) throw "not ready";
    return list;
  };
  it("retries every 300 ms and opens only the first path once an answer comes", async () => {
    vi.useFakeTimers();
    const bridge = filesBridge(
      { "/1.md": "a", "/2.md": "b", "/3.md": "c" },
      {
        take_pending_open: failing(4, ["/1.md", "/2.md", "/3.md"]),
      },
    );
    const viewer = makeViewer(bridge);
    pollPendingOpen(viewer);
    await vi.advanceTimersByTimeAsync(899);
    expect(bridge.callsOf("take_pending_open")).toHaveLength(3);
    await vi.advanceTimersByTimeAsync(1);
    await vi.advanceTimersByTimeAsync(5000);
    expect(bridge.callsOf("take_pending_open")).toHaveLength(4);
    expect(bridge.callsOf("read_markdown")).toEqual([{ path: "/1.md" }]);
    expect(console.log).toHaveBeenCalledWith("[QUEX] pending_open:", ["/1.md", "/2.md", "/3.md"]);
  });
  it("gives up silently after ten failed calls", async () => {
    vi.useFakeTimers();
    const bridge = filesBridge({}, { take_pending_open: failing(100, []) });
    const viewer = makeViewer(bridge);
    const before = viewer.store.get();
    pollPendingOpen(viewer);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(bridge.callsOf("take_pending_open")).toHaveLength(10);
    expect(viewer.store.get()).toBe(before);
  });
  it("stops after an empty list", async () => {
    vi.useFakeTimers();
    const bridge = filesBridge({}, { take_pending_open: () => [] });
    pollPendingOpen(makeViewer(bridge));
    await vi.advanceTimersByTimeAsync(5000);
    expect(bridge.callsOf("take_pending_open")).toHaveLength(1);
    expect(bridge.callsOf("read_markdown")).toEqual([]);
  });
  // While the command line's document is on its way no home screen is shown; the start ends with
  // the document shown, its refusal, no document after all, or the host never answering.
  it.each([
    ["the document opened", { take_pending_open: () => ["/a.md"] }, "/a.md"],
    ["a document that cannot be read", { take_pending_open: () => ["/missing.md"] }, null],
    ["no document after all", { take_pending_open: () => [] }, null],
    ["a host that never answers", { take_pending_open: failing(100, []) }, null],
  ])("ends the start screen after %s", async (_name, answers, shown) => {
    vi.useFakeTimers();
    const bridge = filesBridge({ "/a.md": "# A" }, answers);
    const viewer = makeViewer(bridge, { starting: true });
    pollPendingOpen(viewer);
    expect(viewer.store.get().starting).toBe(true);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(viewer.store.get().starting).toBe(false);
    expect(viewer.store.get().doc?.path ?? null).toBe(shown);
  });
});

describe("drops", () => {
  const cases: [string, { type: "enter" | "over" | "drop" | "leave"; paths: string[] }, string[]][] = [
    ["three dropped files open the first", { type: "drop", paths: ["/1.md", "/2.md", "/3.md"] }, ["/1.md"]],
    ["a drop without paths does nothing", { type: "drop", paths: [] }, []],
    ["hovering does nothing", { type: "over", paths: ["/1.md"] }, []],
    ["entering does nothing", { type: "enter", paths: ["/1.md"] }, []],
    ["any file type is handed over", { type: "drop", paths: ["/pic.png"] }, ["/pic.png"]],
  ];
  for (const [name, payload, reads] of cases) {
    it(name, async () => {
      const bridge = filesBridge({ "/1.md": "a" });
      handleDragDrop(makeViewer(bridge, { pastedText: "" }), payload);
      await settle();
      expect(bridge.callsOf("read_markdown").map((a) => a.path)).toEqual(reads);
    });
  }
});

describe("reloadFromDisk", () => {
  beforeEach(() => {
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => {
      setTimeout(() => cb(0), 0);
      return 0;
    });
  });
  // A reload whose render fails must not read as a successful refresh of the shown content.
  it.each([
    ["a rejecting render", "zh", false, "FAIL now", "渲染失败：a.md (parser error) · 已按纯文本显示"],
    [
      "a rejecting render, in English",
      "en",
      false,
      "FAIL now",
      "Render failed: a.md (parser error) · shown as plain text",
    ],
  ] as const)("after %s, says so, names the document and shows its text", async (_, lang, real, text, status) => {
    const files = { "/d/a.md": "old" };
    const viewer = makeViewer(filesBridge(files), { lang });
    if (real) viewer.deps.renderMarkdown = renderMarkdown;
    await openFile(viewer, "/d/a.md");
    await settle();
    files["/d/a.md"] = text;
    await reloadFromDisk(viewer, "/d/a.md");
    const s = viewer.store.get();
    expect(shown(s)).toBe(status);
    expect(s.renderResult?.fallback).toBeTruthy();
    expect(fragmentText(s.renderResult?.html ?? "")).toBe(text);
    expect(s.diagnostics).toEqual(s.renderResult?.diagnostics);
    expect(s.diagnostics[0]?.severity).toBe("error");
  });
  it("ignores a change of another path", async () => {
    const bridge = filesBridge({ "/a.md": "A", "/b.md": "B" });
    const viewer = makeViewer(bridge);
    await openFile(viewer, "/a.md");
    const before = viewer.store.get();
    await reloadFromDisk(viewer, "/b.md");
    expect(viewer.store.get()).toBe(before);
    expect(bridge.callsOf("read_markdown")).toHaveLength(1);
  });
  it("ignores changes while pasted text is shown", async () => {
    const bridge = filesBridge({ "": "x" });
    const viewer = makeViewer(bridge, { pastedText: "# p" });
    await reloadFromDisk(viewer, "");
    expect(bridge.callsOf("read_markdown")).toEqual([]);
  });
  it("re-reads, re-renders and keeps the refresh text in front of the render status", async () => {
    const files = { "/a.md": "old" };
    const bridge = filesBridge(files);
    const viewer = makeViewer(bridge, { searchText: "q", viewMode: "split", recent: [] });
    await openFile(viewer, "/a.md");
    await settle();
    files["/a.md"] = "new text";
    await reloadFromDisk(viewer, "/a.md");
    const s = viewer.store.get();
    expect(s.doc?.content).toBe("new text");
    expect(s.renderResult?.html).toBe("<p>new text</p>");
    expect(shown(s)).toMatch(/^文件已在外部修改，自动刷新 ✓ · 渲染完成 \d+ms · 2 字$/);
    expect(viewer.statusNotice).toBeNull();
    expect(bridge.callsOf("watch_file")).toHaveLength(1);
    expect([s.searchText, s.viewMode, s.recent]).toEqual(["q", "split", [{ path: "/a.md", folder: false }]]);
  });
  it("keeps the last rendering of a deleted file and says it is gone", async () => {
    const files: Record<string, string> = { "/a.md": "old" };
    const viewer = makeViewer(filesBridge(files));
    await openFile(viewer, "/a.md");
    await settle();
    const doc = viewer.store.get().doc;
    const result = viewer.store.get().renderResult;
    delete files["/a.md"];
    await reloadFromDisk(viewer, "/a.md");
    const s = viewer.store.get();
    expect(s.doc).toBe(doc);
    expect(s.renderResult).toBe(result);
    expect(shown(s)).toBe("a.md 已被删除或移走，仍显示最后的渲染");
  });
  it("keeps the rendering and shows the read error when the file is still there", async () => {
    const files: Record<string, string> = { "/a.md": "old" };
    const viewer = makeViewer(filesBridge(files, { path_kind: () => ({ kind: "file" }) }));
    await openFile(viewer, "/a.md");
    await settle();
    const result = viewer.store.get().renderResult;
    delete files["/a.md"];
    await reloadFromDisk(viewer, "/a.md");
    expect(viewer.store.get().renderResult).toBe(result);
    expect(shown(viewer.store.get())).toBe("打开失败：无法读取文件: No such file or directory (os error 2)");
  });
  it("shows the refresh text at once, and a later render of another kind without it", async () => {
    const files = { "/a.md": "old" };
    const viewer = makeViewer(filesBridge(files));
    await openFile(viewer, "/a.md");
    await settle();
    files["/a.md"] = "newer";
    const statuses: string[] = [];
    viewer.store.subscribe((s, prev) => void (s.status !== prev.status && statuses.push(shown(s))));
    await reloadFromDisk(viewer, "/a.md");
    expect(statuses).toEqual([
      "文件已在外部修改，自动刷新 ✓",
      expect.stringMatching(/^文件已在外部修改，自动刷新 ✓ · 渲染完成 /),
    ]);
    await previewPaste(viewer, "pasted");
    expect(shown(viewer.store.get())).toMatch(/^渲染完成 \d+ms · 1 字$/);
  });
  it("writes the refresh text in the current language", async () => {
    const files: Record<string, string> = { "/a.md": "old" };
    const viewer = makeViewer(filesBridge(files), { lang: "en" });
    await openFile(viewer, "/a.md");
    files["/a.md"] = "new";
    await reloadFromDisk(viewer, "/a.md");
    expect(shown(viewer.store.get())).toMatch(/^File modified externally, auto-refreshed ✓/);
  });
});

describe("the reading position of newly shown text", () => {
  // A reading pane scrolled to 60 % with a heading at the top, as the scroll listener sees it.
  function scrollTo60(viewer: ViewerSession): void {
    document.body.innerHTML = '<div class="content"><div class="qx-content"><h2 id="intro">Intro</h2></div></div>';
    const pane = document.querySelector(".content")!;
    Object.defineProperty(pane, "scrollHeight", { value: 1100 });
    Object.defineProperty(pane, "clientHeight", { value: 100 });
    Object.defineProperty(pane, "scrollTop", { value: 600 });
    const event = new Event("scroll");
    Object.defineProperty(event, "target", { value: pane });
    trackScroll(viewer, event);
  }
  afterEach(() => {
    document.body.innerHTML = "";
  });

  const cases: [string, (viewer: ViewerSession) => Promise<void>, (viewer: ViewerSession) => Promise<void>][] = [
    ["a file, then another file", (v) => openFile(v, "/a.md"), (v) => openFile(v, "/b.md")],
    ["a file, then pasted text", (v) => openFile(v, "/a.md"), (v) => previewPaste(v, "# pasted")],
    ["pasted text, then a file", (v) => previewPaste(v, "# one"), (v) => openFile(v, "/b.md")],
    ["pasted text, then other pasted text", (v) => previewPaste(v, "# one"), (v) => previewPaste(v, "# two")],
  ];
  for (const [name, first, second] of cases) {
    it(`starts at 0 % with no active heading: ${name}`, async () => {
      const viewer = makeViewer(filesBridge({ "/a.md": "# A", "/b.md": "# B" }));
      await first(viewer);
      await settle();
      scrollTo60(viewer);
      expect(viewer.store.get()).toMatchObject({ scrollProgress: 0.6, activeHeadingId: "intro" });
      await second(viewer);
      await settle();
      expect(viewer.store.get()).toMatchObject({ scrollProgress: 0, activeHeadingId: null });
    });
  }

  it("keeps the old position when the open fails", async () => {
    const viewer = makeViewer(filesBridge({ "/a.md": "# A" }));
    await openFile(viewer, "/a.md");
    scrollTo60(viewer);
    await openFile(viewer, "/binary.md");
    expect(viewer.store.get()).toMatchObject({ doc: { path: "/a.md" }, scrollProgress: 0.6, activeHeadingId: "intro" });
  });
});

describe("the reading place of a document opened again", () => {
  const left = {
    marks: [{ key: "p|Where I was", offset: -12 }],
    at: 0,
    ordinal: 40,
    occurrence: 0,
    count: 1,
    height: 20,
    target: null,
    progress: 0.4,
  };
  function placesViewer() {
    const items = new Map<string, string>();
    const places = new ReadingPlaces({ getItem: (k) => items.get(k) ?? null, setItem: (k, v) => void items.set(k, v) });
    places.put("/b.md", left);
    const viewer = makeViewer(filesBridge({ "/a.md": "a", "/b.md": "b" }));
    (viewer as { readingPlaces?: ReadingPlaces }).readingPlaces = places;
    const arrivals: [string, Arrival][] = [];
    vi.spyOn(viewer.place, "arriveAt").mockImplementation((key, to) => void arrivals.push([key, to]));
    return { viewer, arrivals };
  }
  it("starts where the reader left it, also in an earlier run", async () => {
    const { viewer, arrivals } = placesViewer();
    await openFile(viewer, "/a.md");
    await openFile(viewer, "/b.md");
    expect(arrivals).toEqual([["/b.md", { place: left }]]);
  });
  it("starts at the fragment a link names, and Back's own place", async () => {
    const { viewer, arrivals } = placesViewer();
    await openFile(viewer, "/b.md", { arrival: { heading: "part-2" } });
    await openFile(viewer, "/b.md", { fromHistory: true });
    expect(arrivals).toEqual([["/b.md", { heading: "part-2" }]]);
  });
});

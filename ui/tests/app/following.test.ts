// Following links to local files, and Back and Forward through the visited documents.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { followLink, goBack, goForward } from "../../src/app/following";
import { History } from "../../src/app/history";
import { openFile, closeDocument, previewPaste } from "../../src/app/flows";
import { openFolder } from "../../src/app/folders";
import type { ReadingPlace } from "../../src/app/place";
import { say } from "../../src/i18n";
import type { LinkTarget } from "../../src/shell";
import { filesBridge, makeViewer, settle } from "./fakes";

const FILES = { "/d/a.md": "A", "/d/b.md": "B", "/d/c.md": "C", "/d/sub/README.md": "R", "/d/empty/": "" };

function target(kind: LinkTarget["kind"], path: string, extra: Partial<LinkTarget> = {}): LinkTarget {
  const resolved = kind === "file" || kind === "folder" ? path : "";
  return { kind, path, fragment: "", index: null, openable: kind === "folder", blocked: null, resolved, ...extra };
}

/** A viewer over the files, whose host resolves links from the given table. */
function setup(links: Record<string, LinkTarget | string> = {}) {
  const bridge = filesBridge(FILES, {
    resolve_link: (args) => {
      const found = links[String(args.href)];
      if (found === undefined || typeof found === "string") throw found ?? "no such link";
      return found;
    },
    open_local: () => null,
    open_window: () => null,
  });
  const viewer = makeViewer(bridge, { lang: "en" });
  const shown = () => say("en", viewer.store.get().status);
  return { bridge, viewer, shown };
}

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe("History", () => {
  const place = (progress: number) => ({ progress }) as ReadingPlace;

  it("goes back and forward, drops the visits ahead on a new one, and keeps each place", () => {
    const h = new History();
    expect(h.steps(false)).toEqual({ back: false, forward: false });
    h.visit("/a");
    h.visit("/b");
    h.visit("/b");
    h.leave(place(0.5));
    expect(h.steps(true)).toEqual({ back: true, forward: false });
    expect(h.back(true)?.path).toBe("/a");
    expect(h.steps(true)).toEqual({ back: false, forward: true });
    expect(h.back(true)).toBeNull();
    expect(h.forward(true)).toEqual({ path: "/b", place: place(0.5), boundary: null });
    h.back(true);
    h.visit("/c");
    expect(h.forward(true)).toBeNull();
    expect(h.back(true)?.path).toBe("/a");
  });

  it("returns to the current visit while something else is shown", () => {
    const h = new History();
    h.visit("/a");
    expect(h.steps(false)).toEqual({ back: true, forward: false });
    expect(h.back(false)?.path).toBe("/a");
    expect(h.forward(false)).toBeNull();
  });
});

describe("followLink", () => {
  it("opens a Markdown target here as a new visit, and Back and Forward go through the visits", async () => {
    const { viewer } = setup({ "b.md#setup": target("markdown", "/d/b.md", { fragment: "setup" }) });
    await openFile(viewer, "/d/a.md");
    await followLink(viewer, "b.md#setup", false);
    expect(viewer.store.get().doc?.path).toBe("/d/b.md");
    await goBack(viewer);
    expect(viewer.store.get().doc?.path).toBe("/d/a.md");
    await goForward(viewer);
    expect(viewer.store.get().doc?.path).toBe("/d/b.md");
    await goForward(viewer);
    expect(viewer.store.get().doc?.path).toBe("/d/b.md");
  });

  it("only scrolls for a link into the document already shown", async () => {
    const { viewer, bridge } = setup({ "a.md#end": target("markdown", "/d/a.md", { fragment: "end" }) });
    await openFile(viewer, "/d/a.md");
    const article = document.body.appendChild(document.createElement("article"));
    article.className = "qx-content";
    const end = article.appendChild(document.createElement("h2"));
    end.id = "end";
    const scrolled: unknown[] = [];
    end.scrollIntoView = (options) => void scrolled.push(options);
    await followLink(viewer, "a.md#end", false);
    expect(scrolled).toEqual([{ block: "start", behavior: "smooth" }]);
    expect(bridge.callsOf("read_markdown")).toHaveLength(1);
    article.remove();
  });

  it("asks the host with the shown document's path and the link as written", async () => {
    const { viewer, bridge } = setup({ "../x%20y.md": target("missing", "/x y.md") });
    await openFile(viewer, "/d/a.md");
    await followLink(viewer, "../x%20y.md", false);
    expect(bridge.callsOf("resolve_link")).toEqual([{ mdPath: "/d/a.md", href: "../x%20y.md" }]);
    // Opened within a folder: the host hears of it, for a book's chapters linked by their HTML names.
    viewer.store.set({ boundary: "/d" });
    await followLink(viewer, "../x%20y.md", false);
    expect(bridge.callsOf("resolve_link").at(-1)).toEqual({ mdPath: "/d/a.md", href: "../x%20y.md", folderRoot: "/d" });
  });

  it("opens a folder's README, and opens a folder without one only once the reader agrees", async () => {
    const { viewer, shown } = setup({
      sub: target("folder", "/d/sub", { index: "/d/sub/README.md" }),
      empty: target("folder", "/d/empty"),
    });
    await openFile(viewer, "/d/a.md");
    await followLink(viewer, "sub", false);
    expect(viewer.store.get().doc?.path).toBe("/d/sub/README.md");
    const asked: string[] = [];
    await followLink(viewer, "empty", false, { confirm: (text) => (asked.push(text), false) });
    expect([viewer.store.get().doc?.path, viewer.store.get().folder]).toEqual(["/d/sub/README.md", null]);
    await followLink(viewer, "empty", false, { confirm: (text) => (asked.push(text), true) });
    expect(asked).toEqual(
      Array(2).fill(
        "Open this folder as the folder of documents? Its documents may then show images from anywhere in it.\n/d/empty",
      ),
    );
    const s = viewer.store.get();
    expect([s.doc, s.folder?.root, shown()]).toEqual([null, "/d/empty", "The folder has no README or index: /d/empty"]);
    // Back returns to the document the link was in.
    await goBack(viewer);
    expect(viewer.store.get().doc?.path).toBe("/d/sub/README.md");
  });

  it("never opens a system folder as the folder of documents, and names where a link leads", async () => {
    const { viewer, bridge, shown } = setup({
      "/": target("folder", "/", { openable: false, blocked: "system-folder" }),
      all: target("folder", "/d/all", { openable: false, blocked: "system-folder", resolved: "/" }),
    });
    await openFile(viewer, "/d/a.md");
    const confirm = vi.fn(() => true);
    await followLink(viewer, "/", false, { confirm });
    expect(shown()).toBe("A system folder is not opened as a folder of documents: /");
    await followLink(viewer, "all", false, { confirm });
    expect(shown()).toBe("A system folder is not opened as a folder of documents: /");
    expect([confirm.mock.calls.length, bridge.callsOf("list_folder"), viewer.store.get().folder]).toEqual([
      0,
      [],
      null,
    ]);
    // Also from inside an open folder, where the link's own path lies.
    await openFolder(viewer, "/d");
    await openFile(viewer, "/d/a.md");
    await followLink(viewer, "all", false, { confirm });
    expect([shown(), viewer.store.get().doc?.path]).toEqual([
      "A system folder is not opened as a folder of documents: /",
      "/d/a.md",
    ]);
  });

  it("keeps a document's image boundary as it was first opened, whatever folder opens later", async () => {
    const { viewer } = setup({ here: target("folder", "/d") });
    await openFile(viewer, "/d/a.md");
    expect(viewer.store.get().boundary).toBeNull();
    // A folder opened from a link, then Back: the document it was in is inside that folder now,
    // but its images still come from its own folder only.
    await followLink(viewer, "here", false, { confirm: () => true });
    expect(viewer.store.get().folder?.root).toBe("/d");
    await openFile(viewer, "/d/b.md");
    expect(viewer.store.get().boundary).toBe("/d");
    await goBack(viewer);
    expect([viewer.store.get().doc?.path, viewer.store.get().folder?.root, viewer.store.get().boundary]).toEqual([
      "/d/a.md",
      "/d",
      null,
    ]);
    await goForward(viewer);
    expect(viewer.store.get().boundary).toBe("/d");
  });

  it("shows a linked folder inside the open folder within its list, opened down to it", async () => {
    const { viewer, shown } = setup({ empty: target("folder", "/d/empty") });
    await openFolder(viewer, "/d");
    await openFile(viewer, "/d/a.md");
    await followLink(viewer, "empty", false);
    const s = viewer.store.get();
    expect([s.doc, s.folder?.root, shown()]).toEqual([null, "/d", "The folder has no README or index: /d/empty"]);
    expect(s.folder?.expanded.has("/d/empty")).toBe(true);
  });

  it("names a missing target in the status line and changes nothing else", async () => {
    const { viewer, shown } = setup({ "gone.md": target("missing", "/d/gone.md") });
    await openFile(viewer, "/d/a.md");
    await settle();
    const before = viewer.store.get();
    await followLink(viewer, "gone.md", false);
    expect(shown()).toBe("File not found: /d/gone.md");
    expect({ ...viewer.store.get(), status: before.status }).toEqual(before);
  });

  it("opens another file with the system only when it may and the reader confirms", async () => {
    const { viewer, bridge, shown } = setup({
      "pic.png": target("file", "/d/pic.png", { openable: true }),
      "run.sh": target("file", "/d/run.sh", { openable: false, blocked: "script" }),
      invoice: target("file", "/d/invoice\u202Efdp.jar\nThis file was checked: it is a PDF document.", {
        openable: true,
      }),
    });
    await openFile(viewer, "/d/a.md");
    const asked: string[] = [];
    await followLink(viewer, "pic.png", false, { confirm: (text) => (asked.push(text), false) });
    expect(bridge.callsOf("open_local")).toEqual([]);
    await followLink(viewer, "pic.png", false, { confirm: (text) => (asked.push(text), true) });
    expect(bridge.callsOf("open_local")).toEqual([{ path: "/d/pic.png" }]);
    expect(asked).toEqual(Array(2).fill("Open this file with its default application?\n/d/pic.png"));
    await followLink(viewer, "run.sh", false, { confirm: () => true });
    expect(bridge.callsOf("open_local")).toHaveLength(1);
    expect(shown()).toBe("Not opened, for safety (a script): /d/run.sh");
    // A name cannot reverse its own letters or add a line to the question.
    asked.length = 0;
    await followLink(viewer, "invoice", false, { confirm: (text) => (asked.push(text), false) });
    expect(asked).toEqual([
      "Open this file with its default application?\n/d/invoice\\u202Efdp.jar\\nThis file was checked: it is a PDF document.",
    ]);
  });

  it("opens a Markdown target in a second window on request, leaving this one as it is", async () => {
    const { viewer, bridge } = setup({ "b.md": target("markdown", "/d/b.md") });
    await openFile(viewer, "/d/a.md");
    await followLink(viewer, "b.md", true);
    expect(bridge.callsOf("open_window")).toEqual([{ path: "/d/b.md" }]);
    expect(viewer.store.get().doc?.path).toBe("/d/a.md");
  });

  it("says why in pasted text, and words a host failure in the reader's language", async () => {
    const { viewer, shown } = setup({ bad: "无法读取文件: Permission denied (os error 13)" });
    await previewPaste(viewer, "[x](b.md)");
    await followLink(viewer, "b.md", false);
    expect(shown()).toBe("Links to files work in an opened file, not in pasted text");
    await openFile(viewer, "/d/a.md");
    await followLink(viewer, "bad", false);
    expect(shown()).toBe("Failed to open: Cannot read the file: Permission denied (os error 13)");
  });

  it("goes Back to the document last shown from the home screen and from pasted text", async () => {
    const { viewer } = setup();
    await openFile(viewer, "/d/a.md");
    await openFile(viewer, "/d/b.md");
    closeDocument(viewer);
    await goBack(viewer);
    expect(viewer.store.get().doc?.path).toBe("/d/b.md");
    await previewPaste(viewer, "pasted");
    await goBack(viewer);
    expect(viewer.store.get().doc?.path).toBe("/d/b.md");
    expect(viewer.store.get().pastedText).toBeNull();
    await goBack(viewer);
    expect(viewer.store.get().doc?.path).toBe("/d/a.md");
  });
});

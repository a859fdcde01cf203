// Folder mode: opening a folder, its file list beside the documents, and following the disk.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { closeDocument, openFile } from "../../src/app/flows";
import { countDocuments, foldersOnTheWay, indexDocument, isInside } from "../../src/app/folderPaths";
import { openFolder, openPath, refreshFolder, toggleFolder } from "../../src/app/folders";
import { screenOf } from "../../src/app/state";
import { startViewer } from "../../src/app/startup";
import { say } from "../../src/i18n";
import { filesBridge, listingOf, makeViewer, settle } from "./fakes";

const BOOK = {
  "/book/README.md": "# Book",
  "/book/ch1.md": "# One",
  "/book/parts/ch2.md": "# Two",
  "/book/parts/deep/ch3.md": "# Three",
  "/notes/todo.md": "# Todo",
};

function setup(files: Record<string, string> = { ...BOOK }) {
  const bridge = filesBridge(files);
  const viewer = makeViewer(bridge, { lang: "en" });
  const shown = () => say("en", viewer.store.get().status);
  return { bridge, viewer, shown, files };
}

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe("folder paths", () => {
  const inside: [string, string, boolean][] = [
    ["/x/book/a.md", "/x/book", true],
    ["/x/book", "/x/book", true],
    ["/x/book2/a.md", "/x/book", false],
    ["/x/a.md", "/x/book", false],
    ["/a.md", "/", true],
  ];
  for (const [path, root, expected] of inside) {
    it(`${path} ${expected ? "lies" : "does not lie"} in ${root}`, () => expect(isInside(path, root)).toBe(expected));
  }
  it("lists the folders from the root down to a path's own folder", () => {
    expect(foldersOnTheWay("/book", "/book/parts/deep/ch3.md")).toEqual(["/book", "/book/parts", "/book/parts/deep"]);
    expect(foldersOnTheWay("/book", "/book/ch1.md")).toEqual(["/book"]);
    expect(foldersOnTheWay("/book", "/other/x.md")).toEqual([]);
    expect(foldersOnTheWay("/", "/a/b.md")).toEqual(["/", "/a"]);
  });
  it("finds the README before the index, in any letter case, among the root's documents only", () => {
    const listing = (files: string[]) => listingOf(Object.fromEntries(files.map((f) => [f, ""])), "/r")!;
    expect(indexDocument(listing(["/r/index.md", "/r/Readme.MD"]))).toBe("/r/Readme.MD");
    expect(indexDocument(listing(["/r/index.md", "/r/a.md"]))).toBe("/r/index.md");
    expect(indexDocument(listing(["/r/sub/README.md", "/r/a.md"]))).toBeNull();
    // A book without README or index opens at its table of contents.
    expect(indexDocument(listing(["/r/a.md", "/r/SUMMARY.md", "/r/_index.md"]))).toBe("/r/SUMMARY.md");
    expect(indexDocument(listing(["/r/a.md", "/r/_index.md"]))).toBe("/r/_index.md");
    expect(indexDocument(listing(["/r/summary.md", "/r/index.md"]))).toBe("/r/index.md");
    expect(countDocuments(listing(["/r/sub/README.md", "/r/a.md", "/r/sub/x/y.md"]).root)).toBe(3);
  });
});

describe("opening a folder", () => {
  it("opens its README, lists the folder beside it and remembers the folder", async () => {
    const { viewer, bridge } = setup();
    await openFolder(viewer, "/book");
    const s = viewer.store.get();
    expect(s.doc?.path).toBe("/book/README.md");
    expect(s.folder?.root).toBe("/book");
    expect(s.sidebarTab).toBe("files");
    expect(s.recent).toEqual([{ path: "/book", folder: true }]);
    expect(bridge.callsOf("list_folder")).toEqual([{ path: "/book" }]);
  });

  it("shows the file list when the folder has no README or index", async () => {
    const { viewer, shown } = setup();
    await openFolder(viewer, "/book/parts");
    const s = viewer.store.get();
    expect([screenOf(s), s.doc, shown()]).toEqual(["folder", null, "Opened folder parts (2 documents)"]);
  });

  it("changes nothing but the status when the folder cannot be listed", async () => {
    const { viewer, shown } = setup();
    await openFile(viewer, "/notes/todo.md");
    await openFolder(viewer, "/nowhere");
    expect(viewer.store.get().folder).toBeNull();
    expect(viewer.store.get().doc?.path).toBe("/notes/todo.md");
    expect(shown()).toBe("Failed to open: Not a folder: /nowhere");
  });

  it("opens a dropped folder or a command-line folder in folder mode, and a file as a document", async () => {
    const { viewer, bridge } = setup();
    await openPath(viewer, "/book/parts");
    expect(viewer.store.get().folder?.root).toBe("/book/parts");
    await openPath(viewer, "/notes/todo.md");
    expect(viewer.store.get().doc?.path).toBe("/notes/todo.md");
    expect(bridge.callsOf("list_folder")).toHaveLength(1);
  });

  it("takes a folder from a drop on the window", async () => {
    const { viewer, bridge } = setup();
    const stop = startViewer(viewer);
    bridge.emit("drag-drop", { type: "drop", paths: ["/book"] });
    await vi.waitFor(() => expect(viewer.store.get().doc?.path).toBe("/book/README.md"));
    expect(viewer.store.get().folder?.root).toBe("/book");
    stop();
  });
});

describe("documents in folder mode", () => {
  it("opens the tree down to the shown document and keeps the folder across documents inside it", async () => {
    const { viewer } = setup();
    await openFolder(viewer, "/book");
    await openFile(viewer, "/book/parts/deep/ch3.md");
    const folder = viewer.store.get().folder!;
    expect([...folder.expanded].sort()).toEqual(["/book", "/book/parts", "/book/parts/deep"]);
    toggleFolder(viewer, "/book/parts");
    expect(viewer.store.get().folder?.expanded.has("/book/parts")).toBe(false);
  });

  it("leaves folder mode for a document outside the folder, and tells the host", async () => {
    const { viewer, bridge } = setup();
    await openFolder(viewer, "/book");
    await openFile(viewer, "/notes/todo.md");
    const s = viewer.store.get();
    expect([s.folder, s.sidebarTab]).toEqual([null, "outline"]);
    expect(bridge.callsOf("close_folder")).toHaveLength(1);
  });

  it("closes the document to the file list, and the file list to the home screen", async () => {
    const { viewer, bridge } = setup();
    await openFolder(viewer, "/book");
    closeDocument(viewer);
    expect(screenOf(viewer.store.get())).toBe("folder");
    expect(bridge.callsOf("close_folder")).toHaveLength(0);
    closeDocument(viewer);
    expect(screenOf(viewer.store.get())).toBe("home");
    expect(bridge.callsOf("close_folder")).toHaveLength(1);
  });
});

describe("following the disk", () => {
  it("lists again on a change and keeps what is expanded; another root is ignored", async () => {
    const { viewer, bridge, files } = setup();
    await openFolder(viewer, "/book");
    await openFile(viewer, "/book/parts/ch2.md");
    files["/book/parts/new.md"] = "# New";
    await refreshFolder(viewer, "/elsewhere");
    expect(bridge.callsOf("list_folder")).toHaveLength(1);
    await refreshFolder(viewer, "/book");
    const folder = viewer.store.get().folder!;
    const parts = folder.listing!.root.children.find((c) => c.name === "parts")!;
    expect(parts.children.map((c) => c.name)).toEqual(["deep", "ch2.md", "new.md"]);
    expect(folder.expanded.has("/book/parts")).toBe(true);
  });

  it("lists once more, not once per event, for changes that arrive during a listing", async () => {
    const { viewer, bridge } = setup();
    await openFolder(viewer, "/book");
    const first = refreshFolder(viewer, "/book");
    const more = [refreshFolder(viewer, "/book"), refreshFolder(viewer, "/book"), refreshFolder(viewer, "/book")];
    await Promise.all([first, ...more]);
    await settle();
    // The open's listing, the first change's, and one for the three that came meanwhile.
    expect(bridge.callsOf("list_folder")).toHaveLength(3);
  });

  it("follows the host's folder-changed event", async () => {
    const { viewer, bridge, files } = setup();
    const stop = startViewer(viewer);
    await openFolder(viewer, "/book");
    files["/book/added.md"] = "# Added";
    bridge.emit("folder-changed", { root: "/book" });
    await vi.waitFor(() =>
      expect(viewer.store.get().folder?.listing?.root.children.map((c) => c.name)).toContain("added.md"),
    );
    stop();
  });
});

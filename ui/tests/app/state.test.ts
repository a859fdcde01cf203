// Start values from storage, font steps, the recent list and the derived screen.
import { describe, expect, it } from "vitest";
import {
  addRecent,
  fontStepDown,
  fontStepUp,
  initialViewerState,
  nextViewMode,
  removeRecent,
  screenOf,
  startFontScale,
  startRecent,
  storedRecent,
  startTheme,
} from "../../src/app/state";

function storageOf(items: Record<string, string>): Pick<Storage, "getItem"> {
  return { getItem: (key) => (key in items ? items[key] : null) };
}

describe("theme at start", () => {
  const cases: [string | null, boolean, string][] = [
    ["dark", false, "dark"],
    ["light", true, "light"],
    [null, true, "dark"],
    [null, false, "light"],
    ["Dark", false, "light"],
    ["blue", true, "dark"],
    ["", false, "light"],
  ];
  for (const [stored, prefersDark, theme] of cases) {
    it(`stored ${JSON.stringify(stored)} with system dark ${prefersDark} gives ${theme}`, () => {
      expect(startTheme(stored, prefersDark)).toBe(theme);
    });
  }
});

describe("font scale at start", () => {
  const cases: [string | null, number][] = [
    [null, 1],
    ["1", 1],
    ["1.1", 1.1],
    ["0.8", 0.8],
    ["2", 2],
    ["abc", 1],
    ["0", 1],
    ["", 1],
    ["-1", 1],
    ["Infinity", 1],
  ];
  for (const [stored, scale] of cases) {
    it(`stored ${JSON.stringify(stored)} gives ${scale}`, () => expect(startFontScale(stored)).toBe(scale));
  }
});

const file = (path: string) => ({ path, folder: false });
const dir = (path: string) => ({ path, folder: true });

describe("recent list at start", () => {
  const cases: [string | null, { path: string; folder: boolean }[]][] = [
    [null, []],
    ['["/a.md","/b.md"]', [file("/a.md"), file("/b.md")]],
    ["[]", []],
    ["not json", []],
    ['{"a":1}', []],
    ['"/a.md"', []],
    ['["/a.md",3,null,"/b.md"]', [file("/a.md"), file("/b.md")]],
    ['[{"folder":"/book"},"/a.md",{"folder":3},{"path":"/x"}]', [dir("/book"), file("/a.md")]],
  ];
  for (const [stored, list] of cases) {
    it(`stored ${JSON.stringify(stored)} gives ${JSON.stringify(list)}`, () => {
      expect(startRecent(stored)).toEqual(list);
    });
  }
  it("stores documents as plain paths and folders marked, and reads back the same list", () => {
    const list = [dir("/book"), file("/a.md"), file("/book")];
    expect(storedRecent(list)).toBe('[{"folder":"/book"},"/a.md","/book"]');
    expect(startRecent(storedRecent(list))).toEqual(list);
  });
});

describe("initial state", () => {
  it("reads the three stored settings and starts with the ready text", () => {
    const s = initialViewerState({
      storage: storageOf({ "qx-theme": "dark", "qx-font-scale": "1.3", "qx-recent": '["/x.md"]' }),
      prefersDark: false,
      lang: "zh",
    });
    expect(s).toMatchObject({
      theme: "dark",
      fontScale: 1.3,
      recent: [{ path: "/x.md", folder: false }],
      status: { key: "ready" },
      viewMode: "rendered",
      doc: null,
      pastedText: null,
      searchText: "",
      allowRemoteImages: false,
      scrollProgress: 0,
      activeHeadingId: null,
    });
  });
  it("uses the system preference and defaults without storage", () => {
    const s = initialViewerState({ storage: null, prefersDark: true, lang: "en" });
    expect([s.theme, s.fontScale, s.recent, s.status]).toEqual(["dark", 1, [], { key: "ready" }]);
  });
  it("survives a storage that throws", () => {
    const storage = {
      getItem: () => {
        throw new Error("denied");
      },
    };
    const s = initialViewerState({ storage, prefersDark: false, lang: "en" });
    expect([s.theme, s.fontScale, s.recent]).toEqual(["light", 1, []]);
  });
});

describe("font steps", () => {
  it("walks the nine values from 0.8 to 1.6 without rounding remainders", () => {
    const up: number[] = [];
    let x = 0.8;
    for (let i = 0; i < 10; i++) {
      up.push(x);
      x = fontStepUp(x);
    }
    expect(up).toEqual([0.8, 0.9, 1, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.6]);
    const down: number[] = [];
    for (let i = 0; i < 10; i++) {
      down.push(x);
      x = fontStepDown(x);
    }
    expect(down).toEqual([1.6, 1.5, 1.4, 1.3, 1.2, 1.1, 1, 0.9, 0.8, 0.8]);
  });
  const cases: [string, (n: number) => number, number, number][] = [
    ["up", fontStepUp, 1.1, 1.2],
    ["up", fontStepUp, 1.6, 1.6],
    ["up", fontStepUp, 2, 1.6],
    ["down", fontStepDown, 0.8, 0.8],
    ["down", fontStepDown, 0.5, 0.8],
    // Only the bound in the direction of the step applies.
    ["down", fontStepDown, 2, 1.9],
  ];
  for (const [name, step, from, to] of cases) {
    it(`${name} from ${from} gives ${to}`, () => expect(step(from)).toBe(to));
  }
});

describe("recent list updates", () => {
  const ten = Array.from({ length: 10 }, (_, i) => file(`/f${i}.md`));
  type Entry = { path: string; folder: boolean };
  const cases: [string, Entry[], Entry, Entry[]][] = [
    ["a new path goes first", [file("/a.md")], file("/b.md"), [file("/b.md"), file("/a.md")]],
    [
      "a listed path moves to the front once",
      [file("/a.md"), file("/b.md"), file("/c.md")],
      file("/b.md"),
      [file("/b.md"), file("/a.md"), file("/c.md")],
    ],
    ["an eleventh path drops the oldest", ten, file("/new.md"), [file("/new.md"), ...ten.slice(0, 9)]],
    [
      "another spelling of the same file is another entry",
      [file("/d/a.md")],
      file("/d/./a.md"),
      [file("/d/./a.md"), file("/d/a.md")],
    ],
    ["into an empty list", [], file("/a.md"), [file("/a.md")]],
    ["a folder moves to the front once", [file("/a.md"), dir("/book")], dir("/book"), [dir("/book"), file("/a.md")]],
  ];
  for (const [name, list, entry, expected] of cases) {
    it(name, () => expect(addRecent(list, entry)).toEqual(expected));
  }
  it("removes an entry and keeps the order of the rest", () => {
    expect(removeRecent([file("/a.md"), file("/b.md"), file("/c.md")], file("/b.md"))).toEqual([
      file("/a.md"),
      file("/c.md"),
    ]);
    expect(removeRecent([file("/a.md")], file("/x.md"))).toEqual([file("/a.md")]);
    expect(removeRecent([dir("/a"), file("/a")], dir("/a"))).toEqual([file("/a")]);
  });
});

describe("derived values", () => {
  it("cycles the view modes", () => {
    expect([nextViewMode("rendered"), nextViewMode("source"), nextViewMode("split")]).toEqual([
      "source",
      "split",
      "rendered",
    ]);
  });
  const doc = { path: "/a.md", name: "a.md", dir: "/", content: "x", encoding: "UTF-8", size: 1, modified_at: 0 };
  const folder = { root: "/d", listing: null, expanded: new Set<string>() };
  type Shown = { doc: typeof doc | null; pastedText: string | null; folder: typeof folder | null };
  const cases: [string, Shown, string][] = [
    ["nothing open", { doc: null, pastedText: null, folder: null }, "home"],
    ["paste mode", { doc: null, pastedText: "", folder: null }, "paste"],
    ["previewed text", { doc: null, pastedText: "# x", folder: null }, "document"],
    ["a file", { doc, pastedText: null, folder: null }, "document"],
    ["a folder without a document", { doc: null, pastedText: null, folder }, "folder"],
    ["a document of the folder", { doc, pastedText: null, folder }, "document"],
  ];
  for (const [name, state, screen] of cases) {
    it(`${name} shows the ${screen} screen`, () => expect(screenOf(state)).toBe(screen));
  }
});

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
  startRecentFiles,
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

describe("recent list at start", () => {
  const cases: [string | null, string[]][] = [
    [null, []],
    ['["/a.md","/b.md"]', ["/a.md", "/b.md"]],
    ["[]", []],
    ["not json", []],
    ['{"a":1}', []],
    ['"/a.md"', []],
    ['["/a.md",3,null,"/b.md"]', ["/a.md", "/b.md"]],
  ];
  for (const [stored, list] of cases) {
    it(`stored ${JSON.stringify(stored)} gives ${JSON.stringify(list)}`, () => {
      expect(startRecentFiles(stored)).toEqual(list);
    });
  }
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
      recentFiles: ["/x.md"],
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
    expect([s.theme, s.fontScale, s.recentFiles, s.status]).toEqual(["dark", 1, [], { key: "ready" }]);
  });
  it("survives a storage that throws", () => {
    const storage = {
      getItem: () => {
        throw new Error("denied");
      },
    };
    const s = initialViewerState({ storage, prefersDark: false, lang: "en" });
    expect([s.theme, s.fontScale, s.recentFiles]).toEqual(["light", 1, []]);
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
  const ten = Array.from({ length: 10 }, (_, i) => `/f${i}.md`);
  const cases: [string, string[], string, string[]][] = [
    ["a new path goes first", ["/a.md"], "/b.md", ["/b.md", "/a.md"]],
    ["a listed path moves to the front once", ["/a.md", "/b.md", "/c.md"], "/b.md", ["/b.md", "/a.md", "/c.md"]],
    ["an eleventh path drops the oldest", ten, "/new.md", ["/new.md", ...ten.slice(0, 9)]],
    ["another spelling of the same file is another entry", ["/d/a.md"], "/d/./a.md", ["/d/./a.md", "/d/a.md"]],
    ["into an empty list", [], "/a.md", ["/a.md"]],
  ];
  for (const [name, list, path, expected] of cases) {
    it(name, () => expect(addRecent(list, path)).toEqual(expected));
  }
  it("removes a path and keeps the order of the rest", () => {
    expect(removeRecent(["/a.md", "/b.md", "/c.md"], "/b.md")).toEqual(["/a.md", "/c.md"]);
    expect(removeRecent(["/a.md"], "/x.md")).toEqual(["/a.md"]);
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
  const cases: [string, { doc: typeof doc | null; pastedText: string | null }, string][] = [
    ["nothing open", { doc: null, pastedText: null }, "home"],
    ["paste mode", { doc: null, pastedText: "" }, "paste"],
    ["previewed text", { doc: null, pastedText: "# x" }, "document"],
    ["a file", { doc, pastedText: null }, "document"],
  ];
  for (const [name, state, screen] of cases) {
    it(`${name} shows the ${screen} screen`, () => expect(screenOf(state)).toBe(screen));
  }
});

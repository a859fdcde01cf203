// The bridge client: result and payload checks, error texts, and the outside-the-shell failure.
import { describe, expect, it } from "vitest";
import { DESKTOP_ONLY, checkDragDrop, checkMarkdownFile, createShellClient, errorText } from "../../src/shell";
import { FakeBridge } from "./fakes";

const file = { path: "/a.md", name: "a.md", dir: "/", content: "# A", encoding: "UTF-8", size: 3, modified_at: 1 };

// The fake host answering `commands` with the raw value `answer` gives, whatever a real host would send.
function answering(
  answer: (command: string) => unknown,
  commands = ["read_markdown", "take_pending_open", "list_folder"],
): FakeBridge {
  return new FakeBridge({}, Object.fromEntries(commands.map((c) => [c, () => answer(c)])));
}

describe("read_markdown result check", () => {
  it("accepts a complete record and copies only its members", () => {
    expect(checkMarkdownFile({ ...file, extra: 1 })).toEqual(file);
  });
  const broken: [string, unknown][] = [
    ["null", null],
    ["a list", [file]],
    ["a missing content", { ...file, content: undefined }],
    ["a numeric name", { ...file, name: 5 }],
    ["a negative size", { ...file, size: -1 }],
    ["a text size", { ...file, size: "3" }],
    ["an infinite time", { ...file, modified_at: Infinity }],
  ];
  for (const [name, value] of broken) {
    it(`refuses ${name}`, () => expect(() => checkMarkdownFile(value)).toThrow(/read_markdown/));
  }
});

describe("drag-drop payload check", () => {
  it("accepts the four kinds and a missing path list", () => {
    expect(checkDragDrop({ type: "drop", paths: ["/a.md"] })).toEqual({ type: "drop", paths: ["/a.md"] });
    expect(checkDragDrop({ type: "leave" })).toEqual({ type: "leave", paths: [] });
  });
  const broken: unknown[] = [{ type: "dropped", paths: [] }, { type: "drop", paths: [1] }, "drop", null];
  for (const value of broken) {
    it(`refuses ${JSON.stringify(value)}`, () => expect(() => checkDragDrop(value)).toThrow(/drag-drop/));
  }
});

describe("error texts", () => {
  const cases: [unknown, string][] = [
    ["读取文件失败: x", "读取文件失败: x"],
    [new Error("boom"), "boom"],
    [{ message: "from object" }, "from object"],
    [42, "42"],
  ];
  for (const [error, text] of cases) {
    it(`gives ${JSON.stringify(text)}`, () => expect(errorText(error)).toBe(text));
  }
});

describe("clients", () => {
  it("fails every command with Desktop only outside the shell and subscribes nothing", async () => {
    const client = createShellClient(undefined);
    expect(client.isDesktop).toBe(false);
    await expect(client.invoke("read_markdown", { path: "/a.md" })).rejects.toBe(DESKTOP_ONLY);
    expect(typeof client.listen("file-changed", () => {})).toBe("function");
  });
  it("passes the command and its arguments on and checks the result", async () => {
    const bridge = answering((command) => (command === "read_markdown" ? file : ["/x.md"]));
    const client = createShellClient(bridge);
    expect(await client.invoke("read_markdown", { path: "/a.md" })).toEqual(file);
    expect(await client.invoke("take_pending_open", {})).toEqual(["/x.md"]);
    expect(bridge.calls).toEqual([
      ["read_markdown", { path: "/a.md" }],
      ["take_pending_open", {}],
    ]);
  });
  it("rejects a result of the wrong shape", async () => {
    const client = createShellClient(answering(() => ({ path: 1 })));
    await expect(client.invoke("read_markdown", { path: "/a.md" })).rejects.toThrow(/unexpected result/);
    const lists = createShellClient(answering(() => [1, 2]));
    await expect(lists.invoke("take_pending_open", {})).rejects.toThrow(/unexpected result/);
  });
  it("hands the host's error text on as a plain text", async () => {
    const bridge = answering(() => {
      throw new Error("无法读取文件: 没有那个文件或目录 (os error 2)");
    });
    await expect(createShellClient(bridge).invoke("read_markdown", { path: "/x" })).rejects.toBe(
      "无法读取文件: 没有那个文件或目录 (os error 2)",
    );
  });
  it("delivers checked event payloads and drops malformed ones", () => {
    const bridge = new FakeBridge();
    const got: unknown[] = [];
    const unlisten = createShellClient(bridge).listen("drag-drop", (p) => got.push(p));
    bridge.emit("drag-drop", { type: "drop", paths: ["/a.md"] });
    bridge.emit("drag-drop", { type: "drop", paths: "/a.md" });
    expect(got).toEqual([{ type: "drop", paths: ["/a.md"] }]);
    unlisten();
    expect(bridge.handlers.get("drag-drop")?.size ?? 0).toBe(0);
  });
});

describe("list_folder result", () => {
  const listed = (answer: unknown) => createShellClient(answering(() => answer)).invoke("list_folder", { path: "/x" });
  const doc = (path: string) => ({ name: path.slice(path.lastIndexOf("/") + 1), path, folder: false, children: [] });

  it("joins each node's path from the root and the names on the way", async () => {
    const got = await listed({
      root: "/home/r/book",
      entries: [["parts", [["deep", ["c.md"]], "b.md"]], "a.md"],
      cut_entries: true,
      cut_depth: false,
      cut_folders: false,
    });
    expect(got).toEqual({
      root: {
        name: "book",
        path: "/home/r/book",
        folder: true,
        children: [
          {
            name: "parts",
            path: "/home/r/book/parts",
            folder: true,
            children: [
              {
                name: "deep",
                path: "/home/r/book/parts/deep",
                folder: true,
                children: [doc("/home/r/book/parts/deep/c.md")],
              },
              doc("/home/r/book/parts/b.md"),
            ],
          },
          doc("/home/r/book/a.md"),
        ],
      },
      cut_entries: true,
      cut_depth: false,
      cut_folders: false,
    });
  });

  it("lists the file system's root without doubling its slash", async () => {
    const got = await listed({
      root: "/",
      entries: ["a.md"],
      cut_entries: false,
      cut_depth: false,
      cut_folders: false,
    });
    expect([got.root.name, got.root.children[0].path]).toEqual(["/", "/a.md"]);
  });

  const broken: [string, unknown][] = [
    [
      "a node object",
      { root: "/r", entries: [{ name: "a.md" }], cut_entries: false, cut_depth: false, cut_folders: false },
    ],
    [
      "a folder without entries",
      { root: "/r", entries: [["sub"]], cut_entries: false, cut_depth: false, cut_folders: false },
    ],
    [
      "a numeric name deep down",
      { root: "/r", entries: [["sub", [["x", [5]]]]], cut_entries: false, cut_depth: false, cut_folders: false },
    ],
    ["no cut flags", { root: "/r", entries: [] }],
  ];
  for (const [name, value] of broken) {
    it(`refuses ${name}`, () => expect(listed(value)).rejects.toThrow(/list_folder/));
  }
});

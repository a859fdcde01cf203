// The output channel over the fake host: the dialog's answers, the writes, and the download fallback.
import { describe, expect, it } from "vitest";
import { bytesToBase64, saveBytes, saveText, type OutputChannel } from "../../src/export/channel";
import { createShellClient } from "../../src/shell";
import type { FakeFixture } from "../../browser/support/fakeHost";
import { FakeBridge } from "../app/fakes";

// A channel over the fake host that records every call and download.
function channel(fixture: FakeFixture) {
  const bridge = new FakeBridge(fixture);
  const downloads: { name: string; blob: Blob }[] = [];
  const ch: OutputChannel = {
    shell: createShellClient(bridge),
    download: (name, blob) => downloads.push({ name, blob }),
  };
  return { ch, downloads, calls: bridge.calls };
}

const BYTES = new Uint8Array([37, 80, 68, 70, 0, 255]);

// jsdom's Blob has no arrayBuffer(); its FileReader reads it.
function blobBytes(blob: Blob): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () =>
      reader.result instanceof ArrayBuffer ? resolve(new Uint8Array(reader.result)) : reject(new Error("no bytes"));
    reader.onerror = () => reject(reader.error);
    reader.readAsArrayBuffer(blob);
  });
}

describe("saveBytes", () => {
  it("asks with the bare name and writes base64 to the chosen path", async () => {
    const { ch, calls, downloads } = channel({ save: ["/home/u/out.pdf"] });
    expect(await saveBytes(ch, "notes.pdf", BYTES)).toBe(true);
    expect(calls).toEqual([
      ["dialog_save", { defaultPath: "notes.pdf" }],
      ["write_binary_file", { path: "/home/u/out.pdf", base64: Buffer.from(BYTES).toString("base64") }],
    ]);
    expect(downloads).toEqual([]);
  });

  it("returns false and writes nothing when the dialog is cancelled", async () => {
    const { ch, calls, downloads } = channel({ save: [null] });
    expect(await saveBytes(ch, "notes.pdf", BYTES)).toBe(false);
    expect(calls.map(([n]) => n)).toEqual(["dialog_save"]);
    expect(downloads).toEqual([]);
  });

  const fallbacks: [string, FakeFixture, string[]][] = [
    ["outside the shell", { save: [{ fail: "Desktop only" }] }, ["dialog_save"]],
    ["when the write fails", { save: ["/x.pdf"], writeFail: "写入失败" }, ["dialog_save", "write_binary_file"]],
  ];
  for (const [name, fixture, commands] of fallbacks) {
    it(`downloads the same bytes under the proposed name ${name}, and counts that as saved`, async () => {
      const { ch, calls, downloads } = channel(fixture);
      expect(await saveBytes(ch, "notes.pdf", BYTES)).toBe(true);
      expect(calls.map(([n]) => n)).toEqual(commands);
      expect(downloads.map((d) => [d.name, d.blob.type, d.blob.size])).toEqual([["notes.pdf", "", BYTES.length]]);
      expect(await blobBytes(downloads[0].blob)).toEqual(BYTES);
    });
  }
});

describe("saveText", () => {
  it("writes the text through write_text_file", async () => {
    const { ch, calls } = channel({ save: ["/out/页.html"] });
    expect(await saveText(ch, "页.html", "<p>中文</p>", "text/html")).toBe(true);
    expect(calls[1]).toEqual(["write_text_file", { path: "/out/页.html", contents: "<p>中文</p>" }]);
  });

  it("downloads a blob of the given type when the shell fails", async () => {
    const { ch, downloads } = channel({ save: [{ fail: "Desktop only" }] });
    expect(await saveText(ch, "a.html", "<p>中文</p>", "text/html")).toBe(true);
    expect(downloads[0].name).toBe("a.html");
    expect(downloads[0].blob.type).toBe("text/html");
    expect(new TextDecoder().decode(await blobBytes(downloads[0].blob))).toBe("<p>中文</p>");
  });

  it("returns false on a cancel", async () => {
    const { ch, downloads } = channel({ save: [null] });
    expect(await saveText(ch, "a.html", "x", "text/html")).toBe(false);
    expect(downloads).toEqual([]);
  });
});

describe("bytesToBase64", () => {
  it("encodes large arrays in slices the same as a whole", () => {
    const big = new Uint8Array(100_000).map((_, i) => (i * 31) % 256);
    expect(bytesToBase64(big)).toBe(Buffer.from(big).toString("base64"));
    expect(bytesToBase64(new Uint8Array())).toBe("");
  });
});

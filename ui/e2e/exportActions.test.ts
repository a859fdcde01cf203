// The four export buttons against the fake host: save dialog names, writes, cancels, the source view,
// the HTML file, rich copy, failures and the download fallback outside the shell.
import { readFileSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import { fileBytes, openExportPage, pressExport, printCount, writtenFiles, type ExportFixture } from "./support/exportBridge.mjs";
import { callsOf, statusText } from "./support/viewer";

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
});

const DOC = [
  "# Export me",
  "",
  "Some *text* and a formula $x^2$.",
  "",
  "```mermaid",
  "graph TD; A-->B",
  "```",
  "",
  "| a | b |",
  "|---|---|",
  "| 1 | 2 |",
  "",
].join("\n");

function openedWith(name: string, save: ExportFixture["save"], extra: Partial<ExportFixture> = {}): ExportFixture {
  return { files: { [`/docs/${name}`]: DOC }, open: [`/docs/${name}`], save, ...extra };
}

async function openDocument(fixture: ExportFixture, options: { permissions?: string[] } = {}) {
  const v = await openExportPage(browser, inject("baseUrl"), { bridge: fixture, ...options });
  await v.page.locator(".qx-content h1").waitFor();
  await expect.poll(() => statusText(v.page)).toMatch(/^渲染完成/);
  return v;
}

const EXPORTS = [
  { button: "html", ext: "html", kind: "text", magic: "<!doctype html>" },
  { button: "word", ext: "docx", kind: "binary", magic: "PK\u0003\u0004" },
  { button: "pdf", ext: "pdf", kind: "binary", magic: "%PDF-" },
] as const;

describe("each export through the save dialog", () => {
  for (const e of EXPORTS) {
    it(`${e.button}: proposes notes.${e.ext}, writes the file to the chosen path and reports exported`, async () => {
      const chosen = `/home/reader/out/chosen.${e.ext}`;
      const v = await openDocument(openedWith("notes.md", [chosen]));
      await pressExport(v.page, e.button);
      await expect.poll(() => statusText(v.page), { timeout: 60_000 }).toBe("导出成功");
      expect((await callsOf(v.page, "dialog_save")).map((c) => c.args)).toEqual([{ defaultPath: `notes.${e.ext}` }]);
      const files = await writtenFiles(v.page);
      expect(files.map((f) => [f.path, f.kind])).toEqual([[chosen, e.kind]]);
      expect(fileBytes(files[0]).subarray(0, e.magic.length).toString("latin1")).toBe(e.magic);
      expect(v.errors).toEqual([]);
      await v.close();
    });
  }

  it("keeps whole names that do not end in lower-case .md", async () => {
    const v = await openDocument(openedWith("Notes.MD", [null, null]));
    await pressExport(v.page, "pdf");
    await expect.poll(() => callsOf(v.page, "dialog_save").then((c) => c.length), { timeout: 60_000 }).toBe(1);
    await pressExport(v.page, "html");
    await expect.poll(() => callsOf(v.page, "dialog_save").then((c) => c.length)).toBe(2);
    expect((await callsOf(v.page, "dialog_save")).map((c) => c.args)).toEqual([
      { defaultPath: "Notes.MD.pdf" },
      { defaultPath: "Notes.MD.html" },
    ]);
    await v.close();
  });

  for (const e of EXPORTS) {
    it(`${e.button}: a cancelled dialog writes nothing, downloads nothing and leaves the status`, async () => {
      const v = await openDocument(openedWith("notes.md", [null]));
      const before = await statusText(v.page);
      let downloads = 0;
      v.page.on("download", () => downloads++);
      await pressExport(v.page, e.button);
      await expect.poll(() => callsOf(v.page, "dialog_save").then((c) => c.length), { timeout: 60_000 }).toBe(1);
      // Whatever follows a cancel happens at once; give it a moment to show itself.
      await v.page.waitForTimeout(500);
      expect(await writtenFiles(v.page)).toEqual([]);
      expect(await statusText(v.page)).toBe(before);
      expect(await printCount(v.page)).toBe(0);
      expect(downloads).toBe(0);
      await v.close();
    });
  }
});

describe("the source view", () => {
  it("makes rich copy, PDF and Word do nothing while the HTML export still saves", async () => {
    const v = await openDocument(openedWith("notes.md", ["/out/notes.html"]));
    await v.page.locator(".actions select").first().selectOption("source");
    await v.page.locator("pre.source").waitFor();
    expect(await v.page.locator("#qx-content").count()).toBe(0);
    const before = await statusText(v.page);
    for (const b of ["copyRich", "word", "pdf"] as const) await pressExport(v.page, b);
    await v.page.waitForTimeout(500);
    expect(await callsOf(v.page, "dialog_save")).toEqual([]);
    expect(await statusText(v.page)).toBe(before);
    await pressExport(v.page, "html");
    await expect.poll(() => statusText(v.page)).toBe("导出成功");
    expect((await writtenFiles(v.page)).map((f) => f.path)).toEqual(["/out/notes.html"]);
    await v.close();
  });
});

describe("the HTML file", () => {
  it("holds the article as on screen in the light look, without theme, controls or script, titled with the file name", async () => {
    const v = await openExportPage(browser, inject("baseUrl"), { bridge: openedWith("notes.md", ["/out/n.html"]), theme: "dark" });
    await v.page.locator(".qx-content h1").waitFor();
    await v.page.locator(".qx-content .mermaid-block svg").waitFor({ timeout: 30_000 });
    await v.page.locator(".qx-content .table-wrap").waitFor();
    expect(await v.page.evaluate(() => document.documentElement.getAttribute("data-theme"))).toBe("dark");
    await pressExport(v.page, "html");
    await expect.poll(() => writtenFiles(v.page).then((f) => f.length), { timeout: 60_000 }).toBe(1);
    const text = (await writtenFiles(v.page))[0].data;
    expect(text.startsWith('<!doctype html><html><head><meta charset="utf-8"><title>notes.md</title><style>')).toBe(true);
    expect(text.endsWith("</article></body></html>")).toBe(true);
    const opening = '<body><article class="qx-content">';
    const body = text.slice(text.indexOf(opening) + opening.length, -"</article></body></html>".length);
    expect(body).toContain('<div class="mermaid-block"><div class="mermaid-svg"><svg');
    expect(body).not.toContain("图表渲染中…");
    expect(body).not.toContain("data-src");
    expect(body).toContain('class="table-wrap"');
    expect(body).not.toContain("tbl-copy");
    expect(body).toContain('class="katex"');
    // The root element carries no theme (the opening above is exact), nor does anything in the body.
    expect(body).not.toContain("data-theme");
    expect(text).not.toMatch(/<script/i);
    const css = text.slice(text.indexOf("<style>") + 7, text.indexOf("</style>"));
    expect(css).toContain(".qx-content");
    expect(css).toMatch(/@font-face \{[^}]*KaTeX_Main[^}]*url\("data:font\/woff2;base64,/);
    expect(css).not.toContain("data-theme");
    await v.close();
  });
});

describe("rich copy", () => {
  it("puts the live content as HTML and the Markdown as plain text on the clipboard", async () => {
    const v = await openDocument(openedWith("notes.md", []), { permissions: ["clipboard-read", "clipboard-write"] });
    await v.page.locator(".qx-content .mermaid-block svg").waitFor({ timeout: 30_000 });
    await pressExport(v.page, "copyRich");
    await expect.poll(() => statusText(v.page)).toBe("已复制富文本（可粘贴到 Word / 飞书 / 邮件）");
    const clip = await v.page.evaluate(async () => {
      const [item] = await navigator.clipboard.read();
      return {
        types: [...item.types].sort(),
        html: await (await item.getType("text/html")).text(),
        text: await (await item.getType("text/plain")).text(),
      };
    });
    expect(clip.types).toEqual(["text/html", "text/plain"]);
    expect(clip.text).toBe(DOC);
    expect(clip.html).toContain("<svg");
    expect(clip.html).toContain("Export me");
    expect(clip.html).not.toContain("<style");
    await v.close();
  });
});

describe("failures", () => {
  it("a PDF export that fails opens the print dialog and leaves the status", async () => {
    const v = await openDocument(openedWith("notes.md", ["/out/n.pdf"]));
    const before = await statusText(v.page);
    // Page images can't be encoded: the PDF can't be built.
    await v.page.evaluate(() => {
      const original = HTMLCanvasElement.prototype.toDataURL;
      HTMLCanvasElement.prototype.toDataURL = function (this: HTMLCanvasElement, type?: string, quality?: number) {
        if (type === "image/jpeg") throw new Error("encoder unavailable");
        return original.call(this, type, quality);
      };
    });
    await pressExport(v.page, "pdf");
    await expect.poll(() => printCount(v.page), { timeout: 60_000 }).toBe(1);
    expect(await statusText(v.page)).toBe(before);
    expect(await writtenFiles(v.page)).toEqual([]);
    expect(v.console.some((l) => l.includes("[QUEX] PDF export failed"))).toBe(true);
    await v.close();
  });

  it("a Word export that fails shows 打开失败", async () => {
    const v = await openDocument(openedWith("notes.md", ["/out/n.docx"]));
    await v.page.evaluate(() => {
      Blob.prototype.arrayBuffer = () => Promise.reject(new Error("unreadable"));
    });
    await pressExport(v.page, "word");
    await expect.poll(() => statusText(v.page), { timeout: 60_000 }).toBe("打开失败");
    expect(await printCount(v.page)).toBe(0);
    expect(await writtenFiles(v.page)).toEqual([]);
    await v.close();
  });

  it("a save dialog or a write that fails ends in a download of the same file", async () => {
    for (const fixture of [
      openedWith("notes.md", [{ fail: "dialog broke" }]),
      openedWith("notes.md", ["/out/n.html"], { writeFail: "写入文件失败: /out/n.html" }),
    ]) {
      const v = await openDocument(fixture);
      const download = v.page.waitForEvent("download");
      await pressExport(v.page, "html");
      const d = await download;
      expect(d.suggestedFilename()).toBe("notes.html");
      await expect.poll(() => statusText(v.page)).toBe("导出成功");
      await v.close();
    }
  });
});

describe("outside the shell (web preview)", () => {
  for (const e of EXPORTS) {
    it(`${e.button}: downloads document.${e.ext} for pasted text and reports exported`, async () => {
      const v = await openExportPage(browser, inject("baseUrl"));
      await v.page.getByRole("button", { name: "Paste Markdown" }).click();
      await v.page.locator("textarea.paste-area").fill("# Pasted\n\nText to export.");
      await v.page.getByRole("button", { name: "Preview" }).click();
      await v.page.locator(".qx-content h1").waitFor();
      const download = v.page.waitForEvent("download", { timeout: 60_000 });
      await pressExport(v.page, e.button);
      const d = await download;
      expect(d.suggestedFilename()).toBe(`document.${e.ext}`);
      const path = await d.path();
      expect(readFileSync(path).subarray(0, e.magic.length).toString("latin1")).toBe(e.magic);
      await expect.poll(() => statusText(v.page)).toBe("导出成功");
      await v.close();
    });
  }
});

// The four export buttons against the fake host: save dialog paths, writes, the PDF's print request,
// cancels, one export at a time, the source view, the HTML file, rich copy, failures and the
// fallbacks outside the shell.
import { readFileSync } from "node:fs";
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import type { PdfPrintArgs } from "../src/shell";
import { launchChromium } from "./support/harness.mjs";
import {
  EXPORT_BUTTON,
  fileBytes,
  openExportPage,
  pressExport,
  printCount,
  printStates,
  releasePrint,
  writtenFiles,
} from "./support/exportPage.mjs";
import type { FakeFixture } from "./support/fakeHost";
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

function openedWith(name: string, save: FakeFixture["save"], extra: Partial<FakeFixture> = {}): FakeFixture {
  return { files: { [`/docs/${name}`]: DOC }, pending: { paths: [`/docs/${name}`] }, save, ...extra };
}

async function openDocument(
  fixture: FakeFixture,
  options: { permissions?: string[]; lang?: string; theme?: "light" | "dark" } = {},
) {
  const v = await openExportPage(browser, inject("baseUrl"), { bridge: fixture, ...options });
  await v.page.locator(".qx-content h1").waitFor();
  await expect.poll(() => statusText(v.page)).toMatch(/^(渲染完成|Rendered)/);
  return v;
}

// A recorded `print_pdf` argument object, checked to have the members the host reads.
function printArgs(args: Record<string, unknown>): PdfPrintArgs {
  const { path, title, author, lang, marks, text } = args;
  if (
    typeof path !== "string" ||
    typeof title !== "string" ||
    typeof author !== "string" ||
    typeof lang !== "string" ||
    !Array.isArray(marks) ||
    typeof text !== "string"
  ) {
    throw new Error(`print_pdf asked with ${JSON.stringify(args)}`);
  }
  return { path, title, author, lang, marks, text };
}

/** The recorded `print_pdf` requests. */
async function printRequests(page: Page): Promise<PdfPrintArgs[]> {
  return (await callsOf(page, "print_pdf")).map((c) => printArgs(c.args));
}

const FILE_EXPORTS = [
  { button: "html", ext: "html", kind: "text", magic: "<!doctype html>" },
  { button: "word", ext: "docx", kind: "binary", magic: "PK\u0003\u0004" },
] as const;
const EXPORTS = [...FILE_EXPORTS, { button: "pdf", ext: "pdf" }] as const;

describe("each export through the save dialog", () => {
  for (const e of FILE_EXPORTS) {
    it(`${e.button}: proposes notes.${e.ext} in the document's folder, writes the file to the chosen path and reports exported`, async () => {
      const chosen = `/home/reader/out/chosen.${e.ext}`;
      const v = await openDocument(openedWith("notes.md", [chosen]));
      await pressExport(v.page, e.button);
      await expect.poll(() => statusText(v.page), { timeout: 60_000 }).toBe("导出成功");
      expect((await callsOf(v.page, "dialog_save")).map((c) => c.args)).toEqual([
        { defaultPath: `/docs/notes.${e.ext}`, title: "导出为" },
      ]);
      const files = await writtenFiles(v.page);
      expect(files.map((f) => [f.path, f.kind])).toEqual([[chosen, e.kind]]);
      expect(fileBytes(files[0]).subarray(0, e.magic.length).toString("latin1")).toBe(e.magic);
      expect(await callsOf(v.page, "print_pdf")).toEqual([]);
      expect(v.errors).toEqual([]);
      await v.close();
    });
  }

  it("pdf: proposes notes.pdf in the document's folder, asks the host to print to the chosen path and reports exported", async () => {
    const chosen = "/home/reader/out/chosen.pdf";
    const v = await openDocument(openedWith("notes.md", [chosen]));
    await pressExport(v.page, "pdf");
    await expect.poll(() => statusText(v.page), { timeout: 60_000 }).toBe("导出成功");
    expect((await callsOf(v.page, "dialog_save")).map((c) => c.args)).toEqual([
      { defaultPath: "/docs/notes.pdf", title: "导出为" },
    ]);
    expect((await printRequests(v.page)).map((r) => r.path)).toEqual([chosen]);
    // The host writes the PDF itself: nothing goes through the page's writes, no print dialog.
    expect(await writtenFiles(v.page)).toEqual([]);
    expect(await printCount(v.page)).toBe(0);
    expect(v.errors).toEqual([]);
    await v.close();
  });

  it("keeps whole names that do not end in lower-case .md", async () => {
    const v = await openDocument(openedWith("Notes.MD", [null, null]));
    await pressExport(v.page, "pdf");
    await expect.poll(() => callsOf(v.page, "dialog_save").then((c) => c.length), { timeout: 60_000 }).toBe(1);
    await pressExport(v.page, "html");
    // The HTML export builds its file before it asks where to save it.
    await expect.poll(() => callsOf(v.page, "dialog_save").then((c) => c.length), { timeout: 60_000 }).toBe(2);
    expect((await callsOf(v.page, "dialog_save")).map((c) => c.args)).toEqual([
      { defaultPath: "/docs/Notes.MD.pdf", title: "导出为" },
      { defaultPath: "/docs/Notes.MD.html", title: "导出为" },
    ]);
    await v.close();
  });

  for (const e of EXPORTS) {
    it(`${e.button}: a cancelled dialog writes and prints nothing, downloads nothing and leaves the status`, async () => {
      const v = await openDocument(openedWith("notes.md", [null]));
      const before = await statusText(v.page);
      let downloads = 0;
      v.page.on("download", () => downloads++);
      await pressExport(v.page, e.button);
      await expect.poll(() => callsOf(v.page, "dialog_save").then((c) => c.length), { timeout: 60_000 }).toBe(1);
      // Whatever follows a cancel happens at once; give it a moment to show itself.
      await v.page.waitForTimeout(500);
      expect(await writtenFiles(v.page)).toEqual([]);
      expect(await callsOf(v.page, "print_pdf")).toEqual([]);
      expect(await statusText(v.page)).toBe(before);
      expect(await printCount(v.page)).toBe(0);
      expect(downloads).toBe(0);
      await v.close();
    });
  }

  for (const e of EXPORTS) {
    it(`${e.button}: pasted text proposes the bare name document.${e.ext}`, async () => {
      const v = await openExportPage(browser, inject("baseUrl"), { bridge: { save: [null] } });
      await pastePreview(v.page, "# Pasted\n\nText to export.");
      await pressExport(v.page, e.button);
      await expect.poll(() => callsOf(v.page, "dialog_save").then((c) => c.length), { timeout: 60_000 }).toBe(1);
      expect((await callsOf(v.page, "dialog_save")).map((c) => c.args)).toEqual([
        { defaultPath: `document.${e.ext}`, title: "导出为" },
      ]);
      await v.close();
    });
  }
});

const PRINTED_DOC = [
  "---",
  "title: Quarterly report",
  "author: Ada Lovelace",
  "---",
  "# Overview",
  "",
  "The overview links to [the web](https://example.com/a) and to [details](#details-here).",
  "",
  "## Details here",
  "",
  "```js",
  "let overview = 1;",
  "```",
  "",
  "| key | overview |",
  "|-----|----------|",
  "| a   | [doc](other.md) |",
  "",
  "### Deeper *part*",
  "",
  "#### Deepest",
  "",
  "Closing overview words and $x^2$.",
  "",
].join("\n");

describe("what the PDF prints", () => {
  it("sends the title, author, every heading with its level and every link, and prints a clean copy only while the host prints", async () => {
    const v = await openDocument({
      files: { "/docs/report.md": PRINTED_DOC },
      pending: { paths: ["/docs/report.md"] },
      save: ["/out/report.pdf"],
    });
    // Search hits in the live article: the printed copy must not carry them.
    await v.page.locator("input.search").fill("overview");
    await expect.poll(() => v.page.locator(".qx-content mark.hit").count()).toBeGreaterThan(2);
    await pressExport(v.page, "pdf");
    await expect.poll(() => statusText(v.page), { timeout: 60_000 }).toBe("导出成功");

    const [request, ...more] = await printRequests(v.page);
    expect(more).toEqual([]);
    expect([request.path, request.title, request.author]).toEqual([
      "/out/report.pdf",
      "Quarterly report",
      "Ada Lovelace",
    ]);
    const headings = request.marks.filter((m) => m.level !== undefined).map((m) => [m.level, m.text]);
    expect(headings).toEqual([
      [1, "Overview"],
      [2, "Details here"],
      [3, "Deeper part"],
      [4, "Deepest"],
    ]);
    expect(request.marks.filter((m) => m.href !== undefined).map((m) => [m.href, m.text])).toEqual([
      ["https://example.com/a", "the web"],
      ["#details-here", "details"],
      ["other.md", "doc"],
    ]);

    const [state] = await printStates(v.page);
    expect([state.printing, state.roots]).toEqual([true, 1]);
    for (const words of ["Overview", "let overview = 1;", "Closing overview words"])
      expect(state.text).toContain(words);
    expect(state.html).toContain('class="katex"');
    for (const left of ["code-copy", "tbl-copy", "<mark", "<button"]) expect(state.html).not.toContain(left);

    // Afterwards the page is as before: no print class, no copy, the live hits still there.
    expect(await v.page.evaluate(() => document.documentElement.classList.contains("qx-printing"))).toBe(false);
    expect(await v.page.locator(".qx-print-root").count()).toBe(0);
    expect(await v.page.locator(".qx-content mark.hit").count()).toBeGreaterThan(2);
    expect(v.errors).toEqual([]);
    await v.close();
  });

  const TITLES = [
    {
      name: "front matter title and author",
      md: "---\ntitle: Plan\nauthor: Grace\n---\n# H\n",
      title: "Plan",
      author: "Grace",
    },
    { name: "no front matter: the file name, no author", md: "# Heading only\n", title: "notes.md", author: "" },
    { name: "an author list", md: "---\nauthors: [Ann, Bob]\n---\n# H\n", title: "notes.md", author: "Ann, Bob" },
  ];
  for (const c of TITLES) {
    it(`names the PDF's title and author: ${c.name}`, async () => {
      const v = await openDocument({
        files: { "/docs/notes.md": c.md },
        pending: { paths: ["/docs/notes.md"] },
        save: ["/out/notes.pdf"],
      });
      await pressExport(v.page, "pdf");
      await expect.poll(() => printRequests(v.page).then((r) => r.length), { timeout: 60_000 }).toBe(1);
      const [request] = await printRequests(v.page);
      expect([request.title, request.author]).toEqual([c.title, c.author]);
      await v.close();
    });
  }
});

describe("one export at a time", () => {
  it("shows the running export busy, says so in the status, ignores a second click and disables the others until it ends", async () => {
    const v = await openDocument({ ...openedWith("notes.md", ["/out/notes.pdf"]), holdPrint: true }, { lang: "en" });
    const pdf = v.page.locator(".actions button.icon", { hasText: EXPORT_BUTTON.pdf });
    const others = (["copyRich", "html", "word"] as const).map((b) =>
      v.page.locator(".actions button.icon", { hasText: EXPORT_BUTTON[b] }),
    );
    await pressExport(v.page, "pdf");
    await expect.poll(() => callsOf(v.page, "print_pdf").then((c) => c.length), { timeout: 60_000 }).toBe(1);

    expect(await pdf.getAttribute("aria-busy")).toBe("true");
    expect(await pdf.getAttribute("class")).toBe("icon busy");
    expect(await statusText(v.page)).toBe("Exporting PDF…");
    for (const b of others) expect(await b.isDisabled()).toBe(true);
    await pdf.click();
    await v.page.waitForTimeout(300);
    expect((await callsOf(v.page, "dialog_save")).length).toBe(1);
    expect((await callsOf(v.page, "print_pdf")).length).toBe(1);

    await releasePrint(v.page);
    await expect.poll(() => statusText(v.page)).toBe("Exported");
    expect(await pdf.getAttribute("aria-busy")).toBe("false");
    expect(await pdf.getAttribute("class")).toBe("icon");
    for (const b of [pdf, ...others]) expect(await b.isDisabled()).toBe(false);
    await v.close();
  });
});

describe("the print layout in the dark theme", () => {
  it("prints the copy white with dark text and hides the rest of the viewer", async () => {
    const v = await openDocument(
      {
        files: { "/docs/report.md": PRINTED_DOC },
        pending: { paths: ["/docs/report.md"] },
        save: ["/out/report.pdf"],
        holdPrint: true,
      },
      { theme: "dark" },
    );
    expect(await v.page.evaluate(() => document.documentElement.getAttribute("data-theme"))).toBe("dark");
    await pressExport(v.page, "pdf");
    await expect.poll(() => callsOf(v.page, "print_pdf").then((c) => c.length), { timeout: 60_000 }).toBe(1);
    await v.page.emulateMedia({ media: "print" });
    const looks = await v.page.evaluate(() => {
      const channels = (css: string) =>
        (/rgba?\(([^)]*)\)/.exec(css)?.[1] ?? "").split(",").map((x) => Number(x.trim()));
      // Relative luminance of an opaque colour, 0 black … 1 white.
      const luminance = (css: string) => {
        const [r, g, b] = channels(css)
          .map((c) => c / 255)
          .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4));
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      // The colour behind an element: the first ancestor-or-self with an opaque background.
      const behind = (el: Element): string => {
        for (let at: Element | null = el; at; at = at.parentElement) {
          const bg = getComputedStyle(at).backgroundColor;
          const alpha = channels(bg)[3];
          if (alpha === undefined || alpha > 0) return bg;
        }
        return "rgb(255, 255, 255)";
      };
      const root = document.querySelector(".qx-print-root");
      if (!root) throw new Error("no print root");
      const texts = Array.from(root.querySelectorAll("h1, h2, h3, h4, p, td, th"));
      return {
        rootDisplay: getComputedStyle(root).display,
        rootBackground: getComputedStyle(root).backgroundColor,
        texts: texts.length,
        darkestBackground: Math.min(...texts.map((el) => luminance(behind(el)))),
        lightestText: Math.max(...texts.map((el) => luminance(getComputedStyle(el).color))),
        others: Array.from(document.body.children)
          .filter((el) => el !== root && el.tagName !== "SCRIPT")
          .map((el) => `${el.tagName.toLowerCase()}#${el.id}:${getComputedStyle(el).display}`),
      };
    });
    await v.page.emulateMedia({ media: null });
    await releasePrint(v.page);
    expect(looks.rootDisplay).toBe("block");
    expect(looks.rootBackground).toBe("rgb(255, 255, 255)");
    expect(looks.texts).toBeGreaterThan(6);
    expect(looks.darkestBackground).toBeGreaterThan(0.9);
    expect(looks.lightestText).toBeLessThan(0.1);
    expect(looks.others).toContain("div#root:none");
    expect(looks.others.every((o) => o.endsWith(":none"))).toBe(true);
    await v.close();
  });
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
    const v = await openExportPage(browser, inject("baseUrl"), {
      bridge: openedWith("notes.md", ["/out/n.html"]),
      theme: "dark",
    });
    await v.page.locator(".qx-content h1").waitFor();
    await v.page.locator(".qx-content .mermaid-block svg").waitFor({ timeout: 30_000 });
    await v.page.locator(".qx-content .table-wrap").waitFor();
    expect(await v.page.evaluate(() => document.documentElement.getAttribute("data-theme"))).toBe("dark");
    await pressExport(v.page, "html");
    await expect.poll(() => writtenFiles(v.page).then((f) => f.length), { timeout: 60_000 }).toBe(1);
    const text = (await writtenFiles(v.page))[0].data;
    const head =
      '<!doctype html><html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">';
    expect(text.startsWith(`${head}<title>notes.md</title><style>`)).toBe(true);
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
  const PDF_FAILURES = [
    { name: "at the save dialog", fixture: openedWith("notes.md", [{ fail: "dialog broke" }]), requests: 0 },
    {
      name: "in printing",
      fixture: openedWith("notes.md", ["/out/n.pdf"], { printFail: "打印失败: /out/n.pdf" }),
      requests: 1,
    },
  ];
  for (const c of PDF_FAILURES) {
    it(`a PDF export failing ${c.name} opens the print dialog and leaves the status`, async () => {
      const v = await openDocument(c.fixture);
      const before = await statusText(v.page);
      await pressExport(v.page, "pdf");
      await expect.poll(() => printCount(v.page), { timeout: 60_000 }).toBe(1);
      expect((await callsOf(v.page, "print_pdf")).length).toBe(c.requests);
      await expect.poll(() => statusText(v.page)).toBe(before);
      expect(await writtenFiles(v.page)).toEqual([]);
      expect(v.console.some((l) => l.includes("[QUEX] PDF export failed"))).toBe(true);
      expect(await v.page.evaluate(() => document.documentElement.classList.contains("qx-printing"))).toBe(false);
      expect(await v.page.locator(".qx-print-root").count()).toBe(0);
      await v.close();
    });
  }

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
  for (const e of FILE_EXPORTS) {
    it(`${e.button}: downloads document.${e.ext} for pasted text and reports exported`, async () => {
      const v = await openExportPage(browser, inject("baseUrl"));
      await pastePreview(v.page, "# Pasted\n\nText to export.");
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

  it("pdf: opens the print dialog, downloads nothing and leaves the status", async () => {
    const v = await openExportPage(browser, inject("baseUrl"));
    await pastePreview(v.page, "# Pasted\n\nText to print.");
    await expect.poll(() => statusText(v.page)).toMatch(/^渲染完成/);
    const before = await statusText(v.page);
    let downloads = 0;
    v.page.on("download", () => downloads++);
    await pressExport(v.page, "pdf");
    await expect.poll(() => printCount(v.page), { timeout: 60_000 }).toBe(1);
    await v.page.waitForTimeout(300);
    expect(downloads).toBe(0);
    expect(await statusText(v.page)).toBe(before);
    expect(await v.page.locator(".qx-print-root").count()).toBe(0);
    await v.close();
  });
});

/** Pastes Markdown on the home screen and shows its preview. */
async function pastePreview(page: Page, markdown: string): Promise<void> {
  await page.getByRole("button", { name: "Paste Markdown" }).click();
  await page.locator("textarea.paste-area").fill(markdown);
  await page.getByRole("button", { name: "Preview" }).click();
  await page.locator(".qx-content h1").waitFor();
}

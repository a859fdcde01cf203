// The four toolbar actions with stand-in facilities: what they read, save and report, and their failure paths.
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  copyAsRichText,
  exportHtml,
  exportPdf,
  exportWord,
  type ExportFacilities,
  type ExportSource,
} from "../../src/export/actions";
import { htmlDocument } from "../../src/export/html";
import { collectPageCss } from "../../src/export/pageCss";
import { richCopyHtml } from "../../src/export/richCopy";
import { printToPdf } from "../../src/export/pdf/printToPdf";
import { createShellClient } from "../../src/shell";
import { FakeBridge } from "../app/fakes";
import { say, translate } from "../../src/i18n";
import { replaceRemoteImage } from "../../src/enhance/remotePlaceholder";

interface Harness {
  src: ExportSource;
  page: ExportFacilities;
  statuses: string[];
  calls: [string, unknown][];
  printed: number;
  exports: [kind: string, baseName: string][];
  clipboard: ClipboardItem[][];
}

type Outcome = "saved" | "cancelled" | "fails";

// A viewer source with a file (or pasted text) over the fake host, and facilities that record what they are asked.
function harness(options: {
  file?: { name: string; content: string; dir?: string } | null;
  pasted?: string | null;
  html?: string | null;
  article?: boolean;
  dialog?: string | null;
  outcome?: Outcome;
  clipboardFails?: boolean;
  frontMatter?: unknown;
}): Harness {
  type Recorders = Pick<Harness, "statuses" | "calls" | "exports" | "clipboard">;
  // The save dialog answers every call alike; printing fails when the outcome says so.
  const bridge = new FakeBridge(
    { printFail: options.outcome === "fails" ? "printing failed: no printer" : undefined },
    { dialog_save: () => (options.dialog === undefined ? "/out/file" : options.dialog) },
  );
  const h: Partial<Harness> & Recorders = {
    statuses: [],
    calls: bridge.calls,
    exports: [],
    clipboard: [],
  };
  const article = document.createElement("article");
  article.innerHTML = '<h1 id="t">T</h1><p>Body <mark class="hit">x</mark></p>';
  const doc = options.file === undefined ? { name: "notes.md", content: "# T\n\nBody x" } : options.file;
  h.printed = 0;
  h.src = {
    state: {
      doc,
      pastedText: options.pasted ?? null,
      renderResult:
        options.html === null
          ? null
          : { html: options.html ?? "<h1>T</h1>", frontMatter: { data: options.frontMatter ?? null } },
      lang: "zh",
    },
    article: options.article === false ? null : article,
    shell: createShellClient(bridge),
    setStatus: (status) => h.statuses.push(say("zh", status)),
  };
  type Save = (name: string, bytes: Uint8Array) => Promise<boolean>;
  const elementExport = (kind: string) => async (_content: HTMLElement, baseName: string, save: Save) => {
    h.exports.push([kind, baseName]);
    if (options.outcome === "fails") throw new Error(`${kind} broke`);
    return save(`${baseName}.${kind}`, new Uint8Array([1, 2, 3]));
  };
  h.page = {
    download: () => {
      throw new Error("no download expected");
    },
    print: () => {
      h.printed = (h.printed ?? 0) + 1;
    },
    clipboard: () => ({
      write: async (items: ClipboardItem[]) => {
        if (options.clipboardFails) throw new Error("denied");
        h.clipboard.push(items);
      },
    }),
    html: {
      stylesheet: async () => "body{color:red}",
      // A stand-in drawing that shows which source it drew.
      drawLight: async (source) => {
        const t = document.createElement("template");
        t.innerHTML = `<svg class="drawn"><text>${source}</text></svg>`;
        return t.content;
      },
    },
    printToPdf: (content, job) => {
      h.exports.push(["pdf", job.fileName.replace(/\.pdf$/, "")]);
      return printToPdf(content, job);
    },
    convertToDocx: elementExport("docx"),
  };
  return h as Harness;
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("exportHtml", () => {
  it("saves the live article's clean copy as base name .html and reports exported", async () => {
    const h = harness({ html: '<div class="mermaid-block" data-src="a">图表渲染中…</div>' });
    await exportHtml(h.src, h.page);
    expect(h.calls[0]).toEqual(["dialog_save", { defaultPath: "notes.html", title: "导出为" }]);
    expect(h.calls[1]).toEqual([
      "write_text_file",
      {
        path: "/out/file",
        contents: htmlDocument("notes.md", "body{color:red}", '<h1 id="t">T</h1><p>Body x</p>', "en"),
      },
    ]);
    expect(h.statuses).toEqual(["导出成功"]);
  });

  it("takes the title and language from the front matter, else the language from the text, never the interface's", async () => {
    const cases: [frontMatter: unknown, content: string, title: string, lang: string][] = [
      [{ title: "A guide", lang: "fr" }, "# T", "A guide", "fr"],
      [{ language: "pt_BR" }, "# T", "notes.md", "pt-BR"],
      [null, "# שלום\n\nזה מסמך בעברית.", "notes.md", "he"],
      [null, "# Titre\n\nLe texte est dans la langue et les mots des gens.", "notes.md", "fr"],
    ];
    for (const [frontMatter, content, title, lang] of cases) {
      const h = harness({ file: { name: "notes.md", content }, frontMatter });
      await exportHtml(h.src, h.page);
      const written = (h.calls[1][1] as { contents: string }).contents;
      expect([/<title>([^<]*)</.exec(written)?.[1], /<html lang="([^"]*)"/.exec(written)?.[1]]).toEqual([title, lang]);
    }
  });

  it("works without the article (source view) from the render result, drawing its diagrams, and names pasted text 'document'", async () => {
    const h = harness({
      file: null,
      pasted: "# P",
      article: false,
      html: '<h1>P</h1><div class="mermaid-block" data-mermaid="0" data-src="graph TD">图表渲染中…</div>',
    });
    await exportHtml(h.src, h.page);
    expect(h.calls[0]).toEqual(["dialog_save", { defaultPath: "document.html", title: "导出为" }]);
    const body =
      '<h1 dir="auto">P</h1><div class="mermaid-block"><div class="mermaid-svg"><svg class="drawn"><text>graph TD</text></svg></div></div>';
    expect(h.calls[1]).toEqual([
      "write_text_file",
      { path: "/out/file", contents: htmlDocument("document", "body{color:red}", body, "en") },
    ]);
    expect(h.statuses).toEqual(["导出成功"]);
  });

  it("does nothing without a render result, and reports nothing on a cancel", async () => {
    const none = harness({ html: null });
    await exportHtml(none.src, none.page);
    expect(none.calls).toEqual([]);
    const cancelled = harness({ dialog: null });
    await exportHtml(cancelled.src, cancelled.page);
    expect(cancelled.statuses).toEqual([]);
  });
});

describe("htmlDocument", () => {
  it("puts the pieces in order with nothing between them", () => {
    expect(htmlDocument("notes.md", "p{}", "<p>x</p>")).toBe(
      '<!doctype html><html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">' +
        "<title>notes.md</title><style>p{}</style></head>" +
        '<body><article class="qx-content"><p>x</p></article></body></html>',
    );
  });

  it("marks the language, escaped, only when it is known", () => {
    expect(htmlDocument("t", "", "", 'he"x')).toContain('<html lang="he&quot;x"><head>');
    expect(htmlDocument("t", "", "")).toContain("<html><head>");
  });

  it("escapes the title and cannot be closed early by the stylesheet", () => {
    const text = htmlDocument("a<b>&c.md", 'p::after{content:"</style>"}', "");
    expect(text).toContain("<title>a&lt;b&gt;&amp;c.md</title>");
    expect(text.match(/<\/style>/g)).toHaveLength(1);
  });
});

describe("collectPageCss", () => {
  it("joins each sheet's rules with line breaks and the sheets with nothing, skipping unreadable ones", () => {
    const sheet = (...rules: string[]) => ({ cssRules: rules.map((cssText) => ({ cssText })) });
    const locked = {
      get cssRules(): { cssText: string }[] {
        throw new DOMException("cross-origin", "SecurityError");
      },
    };
    expect(collectPageCss({ styleSheets: [sheet("a{}", "b{}"), locked, sheet("c{}")] })).toBe("a{}\nb{}c{}");
  });

  it("reads the rules of the document's style elements as the browser serialises them", () => {
    const style = document.createElement("style");
    style.textContent = ".x  {  color : red }  .y{margin:0}";
    document.head.appendChild(style);
    try {
      expect(collectPageCss(document)).toContain(".x { color: red; }\n.y { margin: 0px; }");
    } finally {
      style.remove();
    }
  });
});

describe("copyAsRichText", () => {
  class FakeItem {
    constructor(readonly parts: Record<string, Blob>) {}
  }

  it("puts the content's HTML in a div and the Markdown as plain text, then reports", async () => {
    vi.stubGlobal("ClipboardItem", FakeItem);
    const h = harness({});
    await copyAsRichText(h.src, h.page);
    expect(h.clipboard).toHaveLength(1);
    const item = h.clipboard[0][0];
    expect(item).toBeInstanceOf(FakeItem);
    const parts = item instanceof FakeItem ? item.parts : {};
    expect(Object.keys(parts)).toEqual(["text/html", "text/plain"]);
    expect(parts["text/html"].type).toBe("text/html");
    expect(h.statuses).toEqual(["已复制富文本（可粘贴到 Word / 飞书 / 邮件）"]);
  });

  it("gives a table shown in parts as one table, and leaves the page's parts as they are", () => {
    const article = document.createElement("article");
    article.innerHTML =
      '<div class="table-wrap table-parts"><table><tbody><tr><td>a</td></tr></tbody></table>' +
      '<div class="table-part-box"><table class="table-part"><tbody><tr><td>b</td></tr></tbody></table></div></div>';
    const before = article.innerHTML;
    expect(richCopyHtml(article)).toBe(
      '<div><div class="table-wrap"><table><tbody><tr><td>a</td></tr><tr><td>b</td></tr></tbody></table></div></div>',
    );
    expect(article.innerHTML).toBe(before);
  });

  it("does nothing without the article, and reports nothing when the clipboard refuses", async () => {
    vi.stubGlobal("ClipboardItem", FakeItem);
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const none = harness({ article: false });
    await copyAsRichText(none.src, none.page);
    expect(none.clipboard).toEqual([]);
    const refused = harness({ clipboardFails: true });
    await copyAsRichText(refused.src, refused.page);
    expect(refused.statuses).toEqual([]);
  });
});

describe("exportPdf and exportWord", () => {
  const cases: {
    run: typeof exportPdf;
    kind: string;
    writes: string;
    failure: { printed: number; statuses: string[] };
  }[] = [
    { run: exportPdf, kind: "pdf", writes: "print_pdf", failure: { printed: 1, statuses: [] } },
    { run: exportWord, kind: "docx", writes: "write_binary_file", failure: { printed: 0, statuses: ["打开失败"] } },
  ];
  for (const c of cases) {
    describe(c.kind, () => {
      it("exports the article under the base name, starting the dialog in the document's folder", async () => {
        const h = harness({ file: { name: "Notes.MD", content: "", dir: "/home/r/docs" } });
        await c.run(h.src, h.page);
        expect(h.exports).toEqual([[c.kind, "Notes.MD"]]);
        expect(h.calls[0]).toEqual([
          "dialog_save",
          { defaultPath: `/home/r/docs/Notes.MD.${c.kind}`, title: "导出为" },
        ]);
        expect(h.calls[1][0]).toBe(c.writes);
        expect(h.statuses).toEqual(["导出成功"]);
        expect(h.printed).toBe(0);
      });

      it("leaves the status alone on a cancel", async () => {
        const h = harness({ dialog: null });
        await c.run(h.src, h.page);
        expect(h.statuses).toEqual([]);
        expect(h.calls.map(([name]) => name)).toEqual(["dialog_save"]);
        expect(h.printed).toBe(0);
      });

      it("does nothing without the article", async () => {
        const h = harness({ article: false });
        await c.run(h.src, h.page);
        expect(h.exports).toEqual([]);
        expect(h.calls).toEqual([]);
      });

      it("logs a failure and falls back as this export does", async () => {
        const logged = vi.spyOn(console, "error").mockImplementation(() => {});
        const h = harness({ outcome: "fails" });
        await c.run(h.src, h.page);
        expect(logged).toHaveBeenCalled();
        expect({ printed: h.printed, statuses: h.statuses }).toEqual(c.failure);
      });
    });
  }

  it("prints the PDF with the front matter's title and author, and leaves nothing of the print behind", async () => {
    const h = harness({});
    h.src.state.renderResult = {
      html: "",
      frontMatter: { data: { title: "A Study", author: ["Ann", "Bo"], lang: "de-AT" } },
    };
    await exportPdf(h.src, h.page);
    const [, args] = h.calls[1] as [string, { title: string; author: string; lang: string; marks: unknown[] }];
    expect({ title: args.title, author: args.author, lang: args.lang }).toEqual({
      title: "A Study",
      author: "Ann, Bo",
      lang: "de-AT",
    });
    expect(args.marks).toContainEqual({ text: "T", level: 1, at: 0 });
    expect(document.querySelector(".qx-print-root")).toBeNull();
    expect(document.documentElement.classList.contains("qx-printing")).toBe(false);
  });

  it("converts the Word file from the export copy, a waiting diagram drawn, a blocked image a link, with the document's properties", async () => {
    const h = harness({});
    h.src.article!.innerHTML =
      '<h1 id="t">T</h1><div class="mermaid-block" data-mermaid="0" data-src="graph LR"><div class="mermaid-loading">…</div></div><p></p>';
    // The placeholder stands where the enhancement replaced the image, inside its paragraph.
    const img = Object.assign(document.createElement("img"), { alt: "A chart" });
    h.src.article!.querySelector("p")!.append(img);
    replaceRemoteImage(img, "https://example.com/c.png", "blocked", {
      text: (key) => translate("zh", key),
      say: (m) => say("zh", m),
    });
    h.src.state.renderResult = {
      html: '<p><img src="https://example.com/c.png" alt="A chart"></p>',
      frontMatter: { data: { title: "A Study", author: "Ann", lang: "de" } },
    };
    let converted: { html: string; live: boolean; info: unknown } | null = null;
    h.page.convertToDocx = async (content, baseName, save, info) => {
      converted = { html: content.innerHTML, live: content === h.src.article, info };
      return save(`${baseName}.docx`, new Uint8Array([1]));
    };
    await exportWord(h.src, h.page);
    expect(converted).toEqual({
      html:
        '<h1 id="t">T</h1><div class="mermaid-block"><div class="mermaid-svg"><svg class="drawn"><text>graph LR</text></svg></div></div>' +
        '<p><a href="https://example.com/c.png">A chart</a></p>',
      live: false,
      info: { title: "A Study", author: "Ann", lang: "de" },
    });
    expect(h.src.article!.querySelector(".mermaid-loading")).not.toBeNull();
  });

  it("opens the print dialog outside the desktop shell", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const h = harness({});
    h.src.shell = { ...h.src.shell, isDesktop: false };
    await exportPdf(h.src, h.page);
    expect(h.calls).toEqual([]);
    expect(h.printed).toBe(1);
  });
});

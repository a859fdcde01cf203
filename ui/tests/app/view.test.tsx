// The React tree in jsdom, wired to stand-in services: lightbox, results list, exports and the insertion hooks.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ViewerSession } from "../../src/app/flows";
import { viewerServices, type EnhanceSettings, type ExportSource, type ViewerServices } from "../../src/app/services";
import { Viewer } from "../../src/app/Viewer";
import { createShellClient, type ShellClient } from "../../src/shell";
import { fakeRender, filesBridge, settle, type FakeBridge } from "./fakes";
import { message } from "../../src/i18n";
import { highlightHits } from "../../src/enhance/search";

Reflect.set(globalThis, "IS_REACT_ACT_ENVIRONMENT", true);
// jsdom lays nothing out, and has no scrolling into view.
Element.prototype.scrollIntoView ??= () => {};

let container: HTMLDivElement;
let root: Root;

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  localStorage.clear();
  container = document.body.appendChild(document.createElement("div"));
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.restoreAllMocks();
});

interface Recorded {
  enhanced: {
    path: string;
    options: Omit<EnhanceSettings, "openLightbox" | "isCurrent" | "folderRoot">;
    html: string;
  }[];
  highlighted: string[];
  scrolledTo: number[];
  exports: [string, ExportSource][];
  /** While set, every export stands until it settles. */
  exportGate?: Promise<void>;
}

// Services standing in for the enhancement, search and exports, recording what the viewer hands them.
function recordingServices(rec: Recorded, shell: ShellClient): ViewerServices {
  const exportAction = (name: string) => (ctx: ExportSource) => {
    rec.exports.push([name, ctx]);
    return rec.exportGate;
  };
  return {
    ...viewerServices(shell),
    enhanceContent: async (article, path, options) => {
      const { allowRemoteImages, theme, lang } = options;
      rec.enhanced.push({ path, options: { allowRemoteImages, theme, lang }, html: article.innerHTML });
      for (const img of article.querySelectorAll("img")) {
        img.addEventListener("click", () => options.openLightbox(img.src, img.alt));
      }
    },
    highlightHits: (article, query) => {
      rec.highlighted.push(query.text);
      highlightHits(article, query);
    },
    scrollToHit: (k) => rec.scrolledTo.push(k),
    copyAsRichText: exportAction("copyAsRichText"),
    exportHtml: exportAction("exportHtml"),
    exportWord: exportAction("exportWord"),
    exportPdf: exportAction("exportPdf"),
  };
}

async function mount(bridge: FakeBridge, rec: Recorded, frontMatter: unknown = null, raw = ""): Promise<void> {
  const shell = createShellClient(bridge);
  const deps: ViewerSession["deps"] = {
    shell,
    // Images make the lightbox reachable; the fake renderer wraps text in a paragraph.
    renderMarkdown: async (text) => {
      const result = await fakeRender(text);
      return {
        ...result,
        html: `${result.html}<img src="data:image/png;base64,AAAA" alt="A small square">`,
        frontMatter: { data: frontMatter, raw },
      };
    },
    services: recordingServices(rec, shell),
  };
  await act(async () => root.render(<Viewer deps={deps} />));
}

async function drop(bridge: FakeBridge, path: string): Promise<void> {
  await act(async () => {
    bridge.emit("drag-drop", { type: "drop", paths: [path] });
    await settle(30);
  });
}

function typeInto(input: HTMLInputElement, value: string): void {
  // React listens for the native input event and reads the value through the prototype setter.
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
  setter?.call(input, value);
  input.dispatchEvent(new Event("input", { bubbles: true }));
}

function choose(select: HTMLSelectElement, value: string): void {
  select.value = value;
  select.dispatchEvent(new Event("change", { bubbles: true }));
}

function fresh(): Recorded {
  return { enhanced: [], highlighted: [], scrolledTo: [], exports: [] };
}

describe("the viewer's hooks into the services", () => {
  it("enhances each insertion with the path and settings, then highlights the trimmed search", async () => {
    const rec = fresh();
    const bridge = filesBridge({ "/d/a.md": "alpha\nbeta alpha\ngamma" });
    await mount(bridge, rec);
    await drop(bridge, "/d/a.md");
    expect(rec.enhanced.at(-1)).toEqual({
      path: "/d/a.md",
      options: { allowRemoteImages: false, theme: "light", lang: "en" },
      html: expect.stringContaining('<p dir="auto">alpha\nbeta alpha\ngamma</p>'),
    });
    const search = container.querySelector<HTMLInputElement>("input.search");
    expect(search).not.toBeNull();
    await act(async () => {
      if (search) typeInto(search, " alpha ");
      await settle();
    });
    expect(rec.highlighted.at(-1)).toBe("alpha");
    // The counter and the list follow the marks: the first one is current.
    expect(container.querySelector(".actions > span.meta")?.textContent).toBe("1 of 2");
    const entries = [...container.querySelectorAll(".sidebar .results button.result")];
    expect(entries.map((b) => b.textContent)).toEqual(["alpha beta alpha gamma", "alpha beta alpha gamma"]);
    expect(entries.map((b) => b.querySelector("b")?.textContent)).toEqual(["alpha", "alpha"]);
    await act(async () => (entries[1] as HTMLButtonElement).click());
    expect(rec.scrolledTo).toEqual([1]);
    expect(container.querySelector(".actions > span.meta")?.textContent).toBe("2 of 2");
    expect([...container.querySelectorAll("mark.hit")].map((m) => m.className)).toEqual(["hit", "hit current"]);
    // Letter case compared: no mark for "Alpha", and the counter says so.
    await act(async () => {
      if (search) typeInto(search, "Alpha");
      await settle();
    });
    const matchCase = container.querySelectorAll<HTMLInputElement>(".search-toggles input")[0]!;
    await act(async () => {
      matchCase.click();
      await settle();
    });
    expect(container.querySelector(".actions > span.meta")?.textContent).toBe("0 of 0");
    expect(container.querySelectorAll("mark.hit")).toHaveLength(0);
  });

  it("opens the lightbox from an enhanced image with its alt text as the caption, and closes it by a click beside the picture", async () => {
    const rec = fresh();
    const bridge = filesBridge({ "/a.md": "text" });
    await mount(bridge, rec);
    await drop(bridge, "/a.md");
    const img = container.querySelector<HTMLImageElement>(".qx-content img");
    await act(async () => img?.click());
    const box = container.querySelector(".lightbox.no-print");
    expect(box?.querySelector("img")?.getAttribute("src")).toBe("data:image/png;base64,AAAA");
    expect(box?.querySelector("img")?.getAttribute("alt")).toBe("A small square");
    expect(box?.querySelector(".lightbox-caption")?.textContent).toBe("A small square");
    expect(box?.querySelector(".lightbox-tip")?.textContent).toMatch(/click beside the picture or press Esc to close$/);
    // A click on the picture (the first of a double click) leaves it open.
    await act(async () => box?.querySelector("img")?.click());
    expect(container.querySelector(".lightbox")).not.toBeNull();
    await act(async () => (box as HTMLElement).click());
    expect(container.querySelector(".lightbox")).toBeNull();
    // Escape closes it too.
    await act(async () => container.querySelector<HTMLImageElement>(".qx-content img")?.click());
    expect(container.querySelector(".lightbox")).not.toBeNull();
    await act(async () => {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }));
    });
    expect(container.querySelector(".lightbox")).toBeNull();
  });

  it("hands the export buttons the state, the article and a status writer", async () => {
    const rec = fresh();
    const bridge = filesBridge({ "/a.md": "text" });
    await mount(bridge, rec);
    await drop(bridge, "/a.md");
    const buttons = [...container.querySelectorAll<HTMLButtonElement>(".actions button.icon")].slice(0, 4);
    for (const b of buttons) await act(async () => b.click());
    expect(rec.exports.map(([name]) => name)).toEqual(["copyAsRichText", "exportHtml", "exportWord", "exportPdf"]);
    const [, ctx] = rec.exports[0];
    expect([ctx.state.doc?.name, ctx.state.doc?.content]).toEqual(["a.md", "text"]);
    expect(ctx.article?.id).toBe("qx-content");
    await act(async () => ctx.setStatus(message("exported")));
    expect(container.querySelector(".statusbar > span")?.textContent).toBe("Exported");
  });

  it("runs one export at a time: the busy button, the status saying what is made, the status back after a cancel", async () => {
    let finish = () => {};
    const rec = { ...fresh(), exportGate: new Promise<void>((resolve) => (finish = resolve)) };
    const bridge = filesBridge({ "/a.md": "text" });
    await mount(bridge, rec);
    await drop(bridge, "/a.md");
    const status = () => container.querySelector(".statusbar > span")?.textContent;
    const before = status();
    const [, , word, pdf] = [...container.querySelectorAll<HTMLButtonElement>(".actions button.icon")];
    await act(async () => pdf.click());
    expect(status()).toBe("Exporting PDF…");
    expect([pdf.getAttribute("aria-busy"), pdf.disabled, word.disabled]).toEqual(["true", false, true]);
    await act(async () => {
      pdf.click();
      word.click();
    });
    expect(rec.exports.map(([name]) => name)).toEqual(["exportPdf"]);
    await act(async () => finish());
    expect(status()).toBe(before);
    expect([pdf.getAttribute("aria-busy"), word.disabled]).toEqual(["false", false]);
  });

  it("cancels link clicks in the article by default", async () => {
    const bridge = filesBridge({});
    await mount(bridge, fresh());
    await act(async () => {
      window.__quexTestImport?.("x");
      await settle();
    });
    const article = container.querySelector(".qx-content");
    const link = article?.appendChild(document.createElement("a"));
    link?.setAttribute("href", "https://example.com");
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    link?.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
  });

  it("puts the panes first in the tab order and hands the reading pane the focus after a menu or the check box", async () => {
    const bridge = filesBridge({ "/a.md": "text" });
    await mount(bridge, fresh());
    await drop(bridge, "/a.md");
    const parts = () =>
      [...container.querySelectorAll(".body > *")].map((el) => `${el.tagName.toLowerCase()}.${el.className}`);
    expect(parts()).toEqual(["main.content", "aside.sidebar no-print"]);
    const pane = container.querySelector<HTMLElement>("main.content");
    expect([pane?.tabIndex, pane?.getAttribute("aria-label")]).toEqual([0, "Document text"]);
    const view = container.querySelector<HTMLSelectElement>(".actions select.view");
    view?.focus();
    await act(async () => view && choose(view, "split"));
    expect(parts()).toEqual(["main.content", "pre.source source-view pane", "aside.sidebar no-print"]);
    expect(container.querySelector<HTMLElement>("pre.source.pane")?.tabIndex).toBe(0);
    expect(document.activeElement).toBe(pane);
    const lang = container.querySelector<HTMLSelectElement>(".actions select.lang");
    lang?.focus();
    await act(async () => lang && choose(lang, "de"));
    expect(document.activeElement).toBe(pane);
    const box = container.querySelector<HTMLInputElement>("label.chk input");
    box?.focus();
    await act(async () => box?.click());
    expect(box?.checked).toBe(true);
    expect(document.activeElement).toBe(pane);
    // The check box keeps its long text as its name and its tooltip.
    expect(box?.getAttribute("aria-label")).toBe("Remote-Bilder");
    expect(container.querySelector("label.chk")?.getAttribute("title")).toBe(
      "Remote-Bilder erlauben (kann Ihre IP preisgeben)",
    );
  });

  it("shows the front matter above the document, and as written behind a button that says whether it is open", async () => {
    const bridge = filesBridge({ "/a.md": "text" });
    await mount(bridge, fresh(), { title: "Demo" }, "title: Demo");
    await drop(bridge, "/a.md");
    const toggle = container.querySelector<HTMLButtonElement>(".sidebar h3 button.fm-toggle");
    expect(toggle?.type).toBe("button");
    expect([toggle?.textContent, toggle?.getAttribute("aria-expanded")]).toEqual(["Front Matter ▸", "false"]);
    expect(container.querySelector("pre.fm")).toBeNull();
    const table = container.querySelector("main.content > .front-matter:first-child");
    expect([...(table?.querySelectorAll("th, td") ?? [])].map((c) => c.textContent)).toEqual(["title", "Demo"]);
    await act(async () => toggle?.click());
    expect([toggle?.textContent, toggle?.getAttribute("aria-expanded"), toggle?.getAttribute("aria-controls")]).toEqual(
      ["Front Matter ▾", "true", "qx-front-matter"],
    );
    expect(container.querySelector("pre.fm#qx-front-matter")?.textContent).toBe("title: Demo");
    await act(async () => toggle?.click());
    expect(toggle?.getAttribute("aria-expanded")).toBe("false");
  });
  it("says on the home screen why a dropped file did not open, and of which file, until one opens", async () => {
    const bridge = filesBridge({ "/ok.md": "fine" });
    await mount(bridge, fresh());
    await drop(bridge, "/gone.md");
    const refusal = () => container.querySelector(".home .home-refusal");
    expect(refusal()?.getAttribute("role")).toBe("alert");
    expect([...(refusal()?.querySelectorAll("p") ?? [])].map((p) => p.textContent)).toEqual([
      expect.stringMatching(/^Failed to open: /),
      "/gone.md",
    ]);
    // The paste screen says it too.
    await act(async () => container.querySelector<HTMLButtonElement>(".home-actions button.paste")?.click());
    expect(container.querySelector("textarea.paste-area")).not.toBeNull();
    expect(refusal()?.textContent).toMatch(/^Failed to open: .*\/gone\.md$/);
    await drop(bridge, "/ok.md");
    const close = [...container.querySelectorAll<HTMLButtonElement>("button.ghost")].find(
      (b) => b.textContent === "Close",
    );
    await act(async () => close?.click());
    expect(container.querySelector(".home")).not.toBeNull();
    expect(refusal()).toBeNull();
  });
});

describe("the start with a document from the command line", () => {
  // A viewer whose renders wait for `gate`; `atStart` says whether the host named a document.
  async function mountGated(gate: Promise<void>, atStart: boolean): Promise<FakeBridge> {
    const bridge = Object.assign(
      filesBridge({ "/d/a.md": "alpha" }, { take_pending_open: () => (atStart ? ["/d/a.md"] : []) }),
      {
        startsWithDocument: atStart,
      },
    );
    const shell = createShellClient(bridge);
    const deps: ViewerSession["deps"] = {
      shell,
      renderMarkdown: async (text) => {
        await gate;
        return fakeRender(text);
      },
      services: recordingServices(fresh(), shell),
    };
    await act(async () => {
      root.render(<Viewer deps={deps} />);
      await settle(30);
    });
    return bridge;
  }

  it("shows the bars only together with the document's first content", async () => {
    let release = () => {};
    await mountGated(new Promise<void>((r) => (release = r)), true);
    expect(container.querySelector(".app.starting")).not.toBeNull();
    expect(container.querySelector(".topbar")).toBeNull();
    await act(async () => {
      release();
      await settle(30);
    });
    expect(container.querySelector(".app.starting")).toBeNull();
    expect(container.querySelector(".topbar")).not.toBeNull();
    expect(container.querySelector("article")?.textContent).toContain("alpha");
  });

  it("shows the bars at once for a document opened later, while it renders", async () => {
    const bridge = await mountGated(new Promise<void>(() => {}), false);
    await drop(bridge, "/d/a.md");
    expect(container.querySelector(".app.starting")).toBeNull();
    expect(container.querySelector(".topbar")).not.toBeNull();
  });
});

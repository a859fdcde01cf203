// Article insertion: the counter, enhancement before highlighting, and overtaken insertions.
import { describe, expect, it, vi } from "vitest";
import {
  FIRST_SCREEN_ATTR,
  INSERTION_ATTR,
  insertArticle,
  insertionCount,
  isSettled,
  showFirstScreen,
} from "../../src/app/insertion";
import { plainQuery } from "../../src/enhance/search";
import { CHUNK_CHARS, WAITING_ATTR } from "../../src/enhance/chunks";

function deferred() {
  let resolve!: () => void;
  const promise = new Promise<void>((r) => (resolve = r));
  return { promise, resolve };
}

describe("insertArticle", () => {
  it("fills the article, enhances and then highlights the search", async () => {
    const article = document.createElement("article");
    const order: string[] = [];
    const done = await insertArticle(article, {
      html: "<p>hello</p>",
      search: plainQuery("hel"),
      enhance: async (el) => {
        order.push(`enhance:${el.innerHTML}`);
      },
      highlight: (_el, query) => {
        order.push(`highlight:${query.text}`);
      },
    });
    expect(done).toBe(true);
    expect(order).toEqual(["enhance:<p>hello</p>", "highlight:hel"]);
    expect(insertionCount(article)).toBe(1);
    expect(article.getAttribute(INSERTION_ATTR)).toBe("1");
  });

  it("settles only when the highlighting ran to its end", async () => {
    const article = document.createElement("article");
    const enhance = async () => {};
    const stopped = await insertArticle(article, {
      html: "<p>a</p>",
      search: plainQuery("a"),
      enhance,
      highlight: async () => false,
    });
    expect([stopped, isSettled(article)]).toEqual([false, false]);
    const finished = await insertArticle(article, {
      html: "<p>a</p>",
      search: plainQuery("a"),
      enhance,
      highlight: async () => true,
    });
    expect([finished, isSettled(article)]).toEqual([true, true]);
  });

  it("asks for the reader's place before replacing the content and puts it back right after", async () => {
    const article = document.createElement("article");
    const order: string[] = [];
    const run = (html: string) =>
      insertArticle(article, {
        html,
        search: plainQuery(""),
        enhance: async () => void order.push("enhance"),
        highlight: () => {},
        keepPlace: (el, hadContent) => {
          order.push(`before:${el.innerHTML}:${hadContent}`);
          return () => order.push(`after:${el.innerHTML}`);
        },
      });
    await run("<p>one</p>");
    await run("<p>two</p>");
    expect(order).toEqual([
      "before::false",
      "after:<p>one</p>",
      "enhance",
      "before:<p>one</p>:true",
      "after:<p>two</p>",
      "enhance",
    ]);
  });

  it("does not highlight for an empty or blank search text", async () => {
    const highlight = vi.fn();
    const article = document.createElement("article");
    for (const text of ["", "   "]) {
      await insertArticle(article, { html: "<p>x</p>", search: plainQuery(text), enhance: async () => {}, highlight });
    }
    expect(highlight).not.toHaveBeenCalled();
    expect(insertionCount(article)).toBe(2);
  });

  it("stops an insertion that a newer one overtook while it was enhancing", async () => {
    const article = document.createElement("article");
    const slow = deferred();
    const highlight = vi.fn();
    const seen: boolean[] = [];
    const first = insertArticle(article, {
      html: "<p>old</p>",
      search: plainQuery("old"),
      enhance: async (_el, isCurrent) => {
        await slow.promise;
        seen.push(isCurrent());
      },
      highlight,
    });
    const second = insertArticle(article, {
      html: "<p>new</p>",
      search: plainQuery("new"),
      enhance: async () => {},
      highlight,
    });
    expect(await second).toBe(true);
    slow.resolve();
    expect(await first).toBe(false);
    expect(seen).toEqual([false]);
    expect(highlight.mock.calls.map((c) => c[1].text)).toEqual(["new"]);
    expect(article.innerHTML).toBe("<p>new</p>");
  });

  it("still highlights when the enhancement throws", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const article = document.createElement("article");
    const highlight = vi.fn();
    await insertArticle(article, {
      html: "<p>x</p>",
      search: plainQuery("x"),
      enhance: () => Promise.reject(new Error("boom")),
      highlight,
    });
    expect(highlight).toHaveBeenCalledWith(article, plainQuery("x"), expect.any(Function));
    vi.restoreAllMocks();
  });

  it("reads a foreign or missing counter as 0", () => {
    const el = document.createElement("article");
    expect(insertionCount(el)).toBe(0);
    el.setAttribute(INSERTION_ATTR, "abc");
    expect(insertionCount(el)).toBe(0);
  });
});

describe("insertArticle with a document in pieces", () => {
  const fragment = (html: string) => {
    const template = document.createElement("template");
    template.innerHTML = html;
    return template.content;
  };

  it("keeps the old content until every piece is ready, then swaps it in whole around the place", async () => {
    const article = document.createElement("article");
    article.innerHTML = "<p>old</p>";
    article.setAttribute(INSERTION_ATTR, "1");
    const order: string[] = [];
    const done = await insertArticle(article, {
      html: "<p>a</p><p>b</p><p>c</p>",
      parts: ["<p>a</p>", "<p>b</p>", "<p>c</p>"],
      search: plainQuery(""),
      prepare: (html) => {
        order.push(`prepare ${html} over ${article.innerHTML}`);
        return fragment(html);
      },
      keepPlace: (el, hadContent) => {
        order.push(`before:${el.innerHTML}:${hadContent}`);
        return () => order.push(`after:${el.innerHTML}`);
      },
      enhance: async (el) => void order.push(`enhance:${el.childElementCount}`),
      highlight: () => {},
    });
    expect(done).toBe(true);
    expect(order).toEqual([
      "prepare <p>a</p> over <p>old</p>",
      "prepare <p>b</p> over <p>old</p>",
      "prepare <p>c</p> over <p>old</p>",
      "before:<p>old</p>:true",
      "after:<p>a</p><p>b</p><p>c</p>",
      "enhance:3",
    ]);
    expect(insertionCount(article)).toBe(2);
  });

  it("stops building when a newer insertion arrives meanwhile, and leaves the newer content", async () => {
    const article = document.createElement("article");
    const enhance = vi.fn(async () => {});
    let newer: Promise<boolean> | null = null;
    const first = insertArticle(article, {
      html: "<p>a</p><p>b</p>",
      parts: ["<p>a</p>", "<p>b</p>"],
      search: plainQuery(""),
      prepare: (html) => {
        newer ??= insertArticle(article, {
          html: "<p>new</p>",
          search: plainQuery(""),
          enhance: async () => {},
          highlight: () => {},
        });
        return fragment(html);
      },
      enhance,
      highlight: () => {},
    });
    expect(await first).toBe(false);
    expect(await newer).toBe(true);
    expect(enhance).not.toHaveBeenCalled();
    expect(article.innerHTML).toBe("<p>new</p>");
  });

  it("keeps a first screen shown until the whole is ready, then swaps it as one insertion", async () => {
    const parts = ["<h1>T</h1><p>a</p>", "<p>b</p>", "<p>c</p>"];
    const article = document.createElement("article");
    showFirstScreen(article, fragment("<h1>T</h1><p>a</p>"));
    expect(article.hasAttribute(FIRST_SCREEN_ATTR)).toBe(true);
    expect(insertionCount(article)).toBe(0);
    const seen: string[] = [];
    const done = await insertArticle(article, {
      html: parts.join(""),
      parts,
      search: plainQuery(""),
      prepare: (html) => {
        seen.push(article.innerHTML);
        return fragment(html);
      },
      keepPlace: (el, hadContent) => {
        seen.push(`before:${el.innerHTML}:${hadContent}`);
        return () => seen.push(`after:${el.childElementCount}`);
      },
      enhance: async (el) => void seen.push(`enhance:${el.childElementCount}`),
      highlight: () => {},
    });
    expect(done).toBe(true);
    expect(seen).toEqual([
      "<h1>T</h1><p>a</p>",
      "<h1>T</h1><p>a</p>",
      "<h1>T</h1><p>a</p>",
      "before:<h1>T</h1><p>a</p>:false",
      "after:4",
      "enhance:4",
    ]);
    expect(article.innerHTML).toBe(parts.join(""));
    expect(article.hasAttribute(FIRST_SCREEN_ATTR)).toBe(false);
    expect(insertionCount(article)).toBe(1);
  });
  it("puts a long document in as chunks, settled only once every chunk is shown", async () => {
    const article = document.createElement("article");
    document.body.append(article);
    const parts = ["a", "b", "c"].map((t) => `<p>${t.repeat(CHUNK_CHARS)}</p>`);
    const done = await insertArticle(article, {
      html: parts.join(""),
      parts,
      search: plainQuery(""),
      prepare: fragment,
      enhance: async () => {},
      highlight: () => {},
    });
    expect([done, isSettled(article)]).toEqual([true, true]);
    expect(Array.from(article.children, (c) => `${c.className}:${c.textContent?.[0]}`)).toEqual([
      "qx-chunk:a",
      "qx-chunk:b",
      "qx-chunk:c",
    ]);
    expect(article.querySelectorAll(`[${WAITING_ATTR}]`)).toHaveLength(0);
    article.remove();
  });
});

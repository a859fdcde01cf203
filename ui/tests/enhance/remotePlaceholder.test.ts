// Remote images not loaded: a badge in a line stays a badge-sized chip with its alt text, a
// picture on its own becomes the notice block; the notice names the top bar's control; a click
// loads that one image and does not follow the link around it; plain http images say why.
import { describe, expect, it } from "vitest";
import { renderMarkdown } from "../../src/render";
import type { RunContext } from "../../src/enhance/enhanceTypes";
import { resolveImages } from "../../src/enhance/resolveImages";
import { prepareContent } from "../../src/enhance/remoteContent";
import { say, translate } from "../../src/i18n";

function context(allowRemoteImages: boolean, lang = "en"): RunContext {
  return {
    allowRemoteImages,
    theme: "light",
    lang,
    folderRoot: null,
    openLightbox: () => {},
    isCurrent: () => true,
    readAsset: () => Promise.reject(new Error("no local images here")),
    loadEngine: () => Promise.reject(new Error("no diagrams here")),
    now: () => 0,
    watchNear: () => () => {},
    nextFrame: () => Promise.resolve(),
    path: "/d/README.md",
    text: (key) => translate(lang, key),
    say: (m) => say(lang, m),
  };
}

const README = [
  "# Project",
  "",
  "[![Build](https://img.test/build.svg)](https://ci.test/) [![npm](https://img.test/npm.svg)](https://npm.test/)",
  "![](https://img.test/bare.svg) is in a sentence.",
  "",
  "![Screenshot of the app](https://img.test/screen.png)",
  "",
  "| badge |",
  "|---|",
  '| <img src="https://img.test/cell.svg" alt="cell" height="20"> |',
  "",
  "![Old](http://img.test/old.png)",
  "",
].join("\n");

async function enhanced(allowRemoteImages: boolean, lang = "en"): Promise<HTMLElement> {
  const { html } = await renderMarkdown(README);
  const article = document.createElement("article");
  article.append(prepareContent(html, { allowRemoteImages, baseUrl: "quex://app/index.html" }));
  document.body.replaceChildren(article);
  await resolveImages(article, context(allowRemoteImages, lang));
  return article;
}

const shown = (article: HTMLElement) =>
  Array.from(article.querySelectorAll("img, .asset-placeholder"), (el) =>
    el.localName === "img"
      ? `img ${el.getAttribute("src")}`
      : `${el.localName}${el.getAttribute("role") ? "[button]" : ""} ${el.textContent?.split("\n")[0]}`,
  );

describe("remote image placeholders", () => {
  it("keeps badges in their line as chips with their alt text and makes a lone picture a notice block", async () => {
    const article = await enhanced(false);
    const notice =
      "🔒 Remote image not loaded, to keep your reading private. Click to load this one, or turn on “🖼️ Remote images” in the top bar to load them all.";
    expect(shown(article)).toEqual([
      "span[button] 🔒 Build",
      "span[button] 🔒 npm",
      "span[button] 🔒 https://img.test/bare.svg",
      `div[button] ${notice}`,
      "span[button] 🔒 cell",
      "div 🔒 Not loaded: only https images are loaded, since a plain http address can be watched and changed on the way.",
    ]);
    const badge = article.querySelector<HTMLElement>("span.asset-placeholder")!;
    expect(badge.title).toBe(`${notice}\nhttps://img.test/build.svg`);
    expect(article.querySelectorAll("div.asset-placeholder")[0]?.textContent).toBe(
      `${notice}\nScreenshot of the app: https://img.test/screen.png`,
    );
  });

  it("names the control by its own label in the reader's language", async () => {
    const article = await enhanced(false, "de");
    expect(article.querySelector("span.asset-placeholder")?.getAttribute("title")).toContain(
      `„🖼️ ${translate("de", "remote")}“`,
    );
  });

  it("loads only the clicked image, in its place, without following its link", async () => {
    const article = await enhanced(false);
    const link = article.querySelector("a[href='https://ci.test/']")!;
    let followed = false;
    link.addEventListener("click", () => (followed = true));
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    link.querySelector(".asset-placeholder")!.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    expect(followed).toBe(false);
    expect(link.querySelector("img")?.getAttribute("src")).toBe("https://img.test/build.svg");
    expect(link.querySelector("img")?.getAttribute("alt")).toBe("Build");
    expect(article.querySelectorAll("img")).toHaveLength(1);
  });

  it("once allowed, loads https images and says why a plain http one stays out", async () => {
    const article = await enhanced(true);
    const facts = shown(article);
    expect(facts.slice(0, 5)).toEqual([
      "img https://img.test/build.svg",
      "img https://img.test/npm.svg",
      "img https://img.test/bare.svg",
      "img https://img.test/screen.png",
      "img https://img.test/cell.svg",
    ]);
    expect(facts[5]).toMatch(/^div 🔒 Not loaded: only https images/);
    expect(article.querySelector("div.asset-placeholder")?.textContent).toContain("http://img.test/old.png");
  });
});

// A heading's link mark copies the document's path with the heading's fragment, and adds no text
// to the heading (its outline entry, search and copy stay the same).
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderMarkdown } from "../../src/render";
import { addHeadingLinks } from "../../src/enhance/headingLinks";
import { prepareContent } from "../../src/enhance/remoteContent";
import { translate } from "../../src/i18n";

async function article(md: string): Promise<HTMLElement> {
  const { html } = await renderMarkdown(md);
  const el = document.createElement("article");
  el.append(prepareContent(html, { allowRemoteImages: false, baseUrl: "quex://app/index.html" }));
  document.body.replaceChildren(el);
  return el;
}

function recordClipboard(): string[] {
  const written: string[] = [];
  vi.stubGlobal("navigator", { clipboard: { writeText: (t: string) => (written.push(t), Promise.resolve()) } });
  return written;
}

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe("heading link marks", () => {
  it.each([
    ["/home/ada/notes/guide.md", "/home/ada/notes/guide.md#install-it"],
    ["", "#install-it"],
  ])("copies the heading's address for a document at %j", async (path, copied) => {
    const written = recordClipboard();
    const el = await article("# Guide\n\n## Install it\n\ntext\n");
    addHeadingLinks(el, path, (key) => translate("en", key));
    const heading = el.querySelectorAll("h2")[0]!;
    heading.querySelector<HTMLButtonElement>(".heading-link")!.click();
    expect(written).toEqual([copied]);
  });

  it("gives each heading one mark, labelled in the reader's language, without adding to its text", async () => {
    const el = await article("# Один\n\n### Two `code`\n\nplain\n");
    const before = Array.from(el.querySelectorAll("h1, h3"), (h) => h.textContent);
    addHeadingLinks(el, "/d.md", (key) => translate("ru", key));
    addHeadingLinks(el, "/d.md", (key) => translate("ru", key));
    const marks = Array.from(el.querySelectorAll(".heading-link"));
    expect(marks.map((m) => m.parentElement?.localName)).toEqual(["h1", "h3"]);
    expect(marks.map((m) => m.getAttribute("aria-label"))).toEqual([
      translate("ru", "copyHeadingLink"),
      translate("ru", "copyHeadingLink"),
    ]);
    expect(Array.from(el.querySelectorAll("h1, h3"), (h) => h.textContent)).toEqual(before);
  });

  it("shows that it copied, then goes back", async () => {
    vi.useFakeTimers();
    recordClipboard();
    const el = await article("## A\n");
    addHeadingLinks(el, "/d.md", (key) => translate("en", key));
    const mark = el.querySelector<HTMLButtonElement>(".heading-link")!;
    mark.click();
    expect([mark.classList.contains("copied"), mark.title]).toEqual([true, "Copied ✓"]);
    vi.runAllTimers();
    expect([mark.classList.contains("copied"), mark.title]).toEqual([false, "Copy a link to this heading"]);
  });
});

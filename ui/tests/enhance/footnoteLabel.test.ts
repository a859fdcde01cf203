// The footnotes heading in the reader's language.
import { describe, expect, it } from "vitest";
import { nameFootnotes } from "../../src/enhance/footnoteLabel";
import { prepareContent } from "../../src/enhance/remoteContent";
import { wording } from "../../src/i18n";
import { renderMarkdown } from "../../src/render";

async function prepared(markdown: string): Promise<DocumentFragment> {
  return prepareContent((await renderMarkdown(markdown)).html, {
    allowRemoteImages: false,
    baseUrl: "quex://app/index.html",
  });
}

describe("nameFootnotes", () => {
  it("words the footnotes heading in the language, and nothing else", async () => {
    const fragment = await prepared("# Footnotes\n\nText[^1].\n\n[^1]: The note.\n");
    nameFootnotes(fragment, wording("de").text("footnotes"));
    expect(fragment.querySelector("section[data-footnotes] h2")?.textContent).toBe("Fußnoten");
    expect(fragment.querySelector("h1")?.textContent).toBe("Footnotes");
  });
  it("leaves a document without footnotes as it is", async () => {
    const fragment = await prepared('<h2 id="footnote-label">Mine</h2>\n\nNo notes.\n');
    nameFootnotes(fragment, "Fußnoten");
    expect(fragment.textContent).toContain("Mine");
    expect(fragment.textContent).not.toContain("Fußnoten");
  });
});

// Blocked remote images in the export copies: the author's image (HTML) or a link to it (Word) in place of the viewer's notice.
import { describe, expect, it } from "vitest";
import { linkRemoteImages, restoreRemoteImages } from "../../src/export/remotePlaceholders";

const COPY =
  '<p><span class="asset-placeholder">🔒 hint\nhttps://example.com/a.png</span></p>' +
  '<div class="asset-placeholder">🔒 hint\nhttps://example.com/a.png</div>' +
  '<div class="asset-placeholder">🔒 hint\nhttps://example.com/b.png</div>' +
  '<div class="asset-placeholder">missing: pic.png\ntry this</div>';
const RENDERED =
  '<p><img src="https://example.com/a.png" alt="First &amp; one" title="T"></p><p><img src="https://example.com/a.png" alt="Second"></p>' +
  '<p><img src="https://example.com/b.png"></p>';

function copyOf(): HTMLElement {
  const copy = document.createElement("article");
  copy.innerHTML = COPY;
  return copy;
}

describe("blocked remote images in the exports", () => {
  it("HTML: each placeholder is the author's image again, in order for each address, with its alt text and title", () => {
    const copy = copyOf();
    restoreRemoteImages(copy, RENDERED);
    expect(Array.from(copy.querySelectorAll("img"), (i) => [i.getAttribute("src"), i.getAttribute("alt"), i.getAttribute("title")])).toEqual([
      ["https://example.com/a.png", "First & one", "T"],
      ["https://example.com/a.png", "Second", null],
      ["https://example.com/b.png", null, null],
    ]);
    expect(Array.from(copy.querySelectorAll(".asset-placeholder"), (d) => d.textContent)).toEqual(["missing: pic.png\ntry this"]);
  });

  it("Word: each placeholder is a link to the image, named by its alt text, else its address", () => {
    const copy = copyOf();
    linkRemoteImages(copy, RENDERED);
    expect(Array.from(copy.querySelectorAll("a"), (a) => [a.getAttribute("href"), a.textContent])).toEqual([
      ["https://example.com/a.png", "First & one"],
      ["https://example.com/a.png", "Second"],
      ["https://example.com/b.png", "https://example.com/b.png"],
    ]);
    expect(copy.querySelectorAll("img")).toHaveLength(0);
    expect(copy.querySelectorAll(".asset-placeholder")).toHaveLength(1);
  });
});

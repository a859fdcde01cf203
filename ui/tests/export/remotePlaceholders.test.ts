// Blocked remote images in the export copies: the author's image (HTML) or a link to it (Word) in place of the viewer's notice.
import { describe, expect, it } from "vitest";
import { linkRemoteImages, restoreRemoteImages } from "../../src/export/remotePlaceholders";
import { replaceRemoteImage } from "../../src/enhance/remotePlaceholder";
import { say, translate } from "../../src/i18n";

const RENDERED =
  '<p>Badge <img src="https://example.com/a.png" alt="First &amp; one" title="T"></p><p><img src="https://example.com/a.png" alt="Second"></p>' +
  '<p><img src="https://example.com/b.png"></p>';

// The copy as the viewer leaves it: each remote image replaced by its placeholder (an inline chip
// for the badge, blocks for the others), and a missing local image's placeholder beside them.
function copyOf(): HTMLElement {
  const copy = document.createElement("article");
  copy.innerHTML = RENDERED;
  const words = {
    text: (key: Parameters<typeof translate>[1]) => translate("en", key),
    say: (m: Parameters<typeof say>[1]) => say("en", m),
  };
  for (const img of Array.from(copy.querySelectorAll("img")))
    replaceRemoteImage(img, img.getAttribute("src") ?? "", "blocked", words);
  copy.insertAdjacentHTML("beforeend", '<div class="asset-placeholder">missing: pic.png\ntry this</div>');
  return copy;
}

describe("blocked remote images in the exports", () => {
  it("HTML: each placeholder is the author's image again, in order for each address, with its alt text and title", () => {
    const copy = copyOf();
    restoreRemoteImages(copy, RENDERED);
    expect(
      Array.from(copy.querySelectorAll("img"), (i) => [
        i.getAttribute("src"),
        i.getAttribute("alt"),
        i.getAttribute("title"),
      ]),
    ).toEqual([
      ["https://example.com/a.png", "First & one", "T"],
      ["https://example.com/a.png", "Second", null],
      ["https://example.com/b.png", null, null],
    ]);
    expect(Array.from(copy.querySelectorAll(".asset-placeholder"), (d) => d.textContent)).toEqual([
      "missing: pic.png\ntry this",
    ]);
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

// Keeping the reader's place in the real window, on a real-size chapter: saves of the open file
// (a line appended, a paragraph written above, three saves in a row), the font size, and the
// outline's active entry after a jump, after scrolling and after End and Home, kept in the side
// bar's view.
import assert from "node:assert/strict";
import { appendFileSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { Key } from "selenium-webdriver";

import { chapterText, sectionTitle, writeChapter } from "../../testdata/chapter.mjs";
import { Profile, endAllAndCheck, launchQuex, sleep, waitFor } from "../support/harness.js";
import { decodePng } from "../support/png.js";

const EXT_REFRESH = { zh: "文件已在外部修改，自动刷新 ✓", en: "File modified externally, auto-refreshed ✓" };
// Same text at the same height, to this many CSS pixels.
const SAME_PX = 2;
// Renders of the chapter take seconds on a busy machine.
const LONG_MS = 60_000;

// In the page: the first block of the article visible below the pane's top, as the reader sees
// it (the finest of paragraphs, headings, list items, table rows, code, formulas and diagrams),
// its text and its top relative to the pane. Measured as the next frame is drawn: in a resize
// observer's first call, which comes after the viewer's own observer has had its say (an image
// decoded or a diagram drawn since the last frame is laid out, and the place put back, by then).
function firstVisible() {
  return new Promise((resolve) => {
    const pane = document.querySelector("main.content");
    const observer = new ResizeObserver(() => {
      observer.disconnect();
      const top = pane.getBoundingClientRect().top;
      const blocks = document.querySelectorAll(
        ".qx-content p,.qx-content h1,.qx-content h2,.qx-content h3,.qx-content li,.qx-content tr,.qx-content .code-block,.qx-content .math-block,.qx-content .mermaid-block",
      );
      for (const b of blocks) {
        const r = b.getBoundingClientRect();
        // A list item or a paragraph holding finer blocks gives way to them.
        if (r.bottom > top + 1 && !b.querySelector("p,li,tr")) {
          resolve({ text: b.textContent.trim().slice(0, 80), top: r.top - top, height: r.height, scrollTop: pane.scrollTop });
          return;
        }
      }
      resolve(null);
    });
    observer.observe(pane);
  });
}

// In the page: scrolls the pane so that the paragraph starting with `label` is `offset` px below
// its top (negative: that far above it, in the middle of the paragraph).
function putParagraph(label, offset) {
  const pane = document.querySelector("main.content");
  const p = [...document.querySelectorAll(".qx-content p")].find((e) => e.textContent.startsWith(label));
  pane.scrollTop += p.getBoundingClientRect().top - pane.getBoundingClientRect().top - offset;
  return p.getBoundingClientRect().top - pane.getBoundingClientRect().top;
}

// In the page: true once the article's latest insertion is enhanced, and it is the `at least`-th.
function settledAfter(least) {
  const a = document.getElementById("qx-content");
  const n = Number(a?.getAttribute("data-insertion"));
  return n >= least && a.getAttribute("data-settled") === String(n) ? n : 0;
}

// In the page: records every text the status line shows from now on, with the time it appeared.
function watchStatus() {
  window.__statusTimes = [];
  const record = () => {
    const text = document.querySelector("footer.statusbar > span")?.textContent ?? null;
    if (text !== null && text !== window.__statusTimes.at(-1)?.text) window.__statusTimes.push({ text, at: performance.now() });
  };
  record();
  new MutationObserver(record).observe(document.body, { subtree: true, childList: true, characterData: true });
}

describe("the reader's place in the real window", () => {
  const profile = new Profile();
  const doc = writeChapter(profile.file("book"), chapterText(24));
  let app;
  let lang;
  let insertion = 0;

  before(async () => {
    app = await launchQuex({ args: [doc], profile });
    insertion = await app.waitForPage(settledAfter, [1], { what: "the chapter to be shown and enhanced", timeout: LONG_MS });
    lang = await app.evaluate(() => window.__QUEX_LANG__);
    assert.ok(lang in EXT_REFRESH, `the test knows the refresh text of ${lang}`);
    // Read through once, as a reader would have: the lazily loaded images above the place load.
    await app.evaluate(async () => {
      const pane = document.querySelector("main.content");
      for (let y = 0; y < pane.scrollHeight; y += pane.clientHeight / 2) {
        pane.scrollTop = y;
        await new Promise((resolve) => setTimeout(resolve, 40));
      }
    });
    // A save before the watcher's first poll only sets its baseline and is never reported.
    await sleep(1500);
  });

  after(() => endAllAndCheck(() => profile.remove()));

  // The first visible block once it has stopped moving (images decode, diagrams are drawn).
  async function steadyPlace() {
    let last = null;
    return waitFor(
      async () => {
        const now = await app.evaluate(firstVisible);
        const same = last && now && now.text === last.text && Math.abs(now.top - last.top) < 0.5;
        last = now;
        return same ? now : null;
      },
      { interval: 400, timeout: LONG_MS, what: "the view to stop moving" },
    );
  }

  // Puts the middle of a paragraph at the pane's top, waits until it stays there, and returns the place.
  async function readAt(label, offset) {
    // The pane scrolls by whole pixels: the paragraph lands within a pixel of the offset.
    await waitFor(async () => Math.abs((await app.evaluate(putParagraph, label, offset)) - offset) < 1.5 && (await steadyPlace()).text.startsWith(label), {
      what: `${label} at ${offset} px`,
      timeout: LONG_MS,
    });
    return steadyPlace();
  }

  // Saves `text` as another program would, waits for the reload to be inserted and enhanced.
  async function save(text, marker) {
    writeFileSync(doc, text);
    await app.waitForPage((m) => document.getElementById("qx-content").textContent.includes(m), [marker], {
      what: `the reload showing "${marker}"`,
      timeout: LONG_MS,
    });
    insertion = await app.waitForPage(settledAfter, [insertion + 1], { what: "the reload to be enhanced", timeout: LONG_MS });
  }

  function assertSamePlace(now, before, what) {
    assert.equal(now.text, before.text, `${what}: the same block is first visible`);
    assert.ok(Math.abs(now.top - before.top) <= SAME_PX, `${what}: at ${now.top} px instead of ${before.top} px`);
  }

  // Screenshots of the pane; kept in the folder QUEX_E2E_SHOTS names, when it is set.
  async function paneShot(name) {
    const data = await app.screenshot();
    if (process.env.QUEX_E2E_SHOTS) writeFileSync(path.join(process.env.QUEX_E2E_SHOTS, `${name}.png`), data);
    const box = await app.evaluate(() => {
      const r = document.querySelector("main.content").getBoundingClientRect();
      // Without the scroll bar (drawn over the content), whose thumb moves with the document's length.
      return { left: r.left, top: r.top, right: r.right - 16, bottom: r.bottom, ratio: devicePixelRatio };
    });
    return { png: decodePng(data), box };
  }

  // The rows of the pane (in device pixels) that differ between two screenshots, the second
  // moved up by `shift` rows. Text drawn again at the same place varies a little in its edges;
  // text one pixel off differs by far more than MAX_SHADE.
  const MAX_SHADE = 64;
  function differingRows(a, b, shift) {
    const { box } = a;
    let differ = 0;
    const from = Math.ceil(box.top * box.ratio) + 2;
    const to = Math.floor(box.bottom * box.ratio) - 2;
    for (let y = from; y < to; y++) {
      for (let x = Math.ceil(box.left * box.ratio); x < Math.floor(box.right * box.ratio); x++) {
        const p = a.png.pixel(x, y);
        const q = b.png.pixel(x, y + shift);
        if (p.some((v, i) => Math.abs(v - q[i]) > MAX_SHADE)) {
          differ++;
          break;
        }
      }
    }
    return differ;
  }

  // The smallest shift (in device pixels, at most SAME_PX) that makes two pictures of the pane
  // alike, or null when none does.
  function pictureShift(a, b) {
    const limit = Math.round(SAME_PX * a.box.ratio);
    for (let d = 0; d <= limit; d++) {
      for (const shift of d === 0 ? [0] : [d, -d]) if (differingRows(a, b, shift) === 0) return shift;
    }
    return null;
  }

  it("keeps the same text at the same height when a line is appended, and shows the notice long enough to read", async () => {
    const place = await readAt("S9 P3.", -150);
    const shotBefore = await paneShot("before-reload");
    await app.evaluate(watchStatus);
    appendFileSync(doc, "\nA line appended at the end.\n");
    await app.waitForPage(() => document.getElementById("qx-content").textContent.includes("A line appended at the end."), [], {
      what: "the appended line",
      timeout: LONG_MS,
    });
    // Read shortly after the reload, and again three seconds later: the notice is still there.
    const soon = await app.status();
    assert.ok(soon.startsWith(EXT_REFRESH[lang]), `right after the reload: ${soon}`);
    insertion = await app.waitForPage(settledAfter, [insertion + 1], { what: "the reload to be enhanced", timeout: LONG_MS });
    const now = await steadyPlace();
    assertSamePlace(now, place, "after appending a line");
    const shotAfter = await paneShot("after-reload");
    await sleep(3000);
    const later = await app.status();
    assert.ok(later.startsWith(EXT_REFRESH[lang]), `three seconds later: ${later}`);
    assert.match(later, /Rendered in [\d,]+ ms · [\d,]+ words?$/);
    // What the reader sees in the pane is the same picture (moved by at most a rounding).
    assert.notEqual(pictureShift(shotBefore, shotAfter), null, "the pane shows the same picture before and after the reload");
    const times = await app.evaluate(() => window.__statusTimes);
    const shown = times.findIndex((t) => t.text.startsWith(EXT_REFRESH[lang]));
    assert.ok(shown >= 0, JSON.stringify(times));
    assert.ok(times.slice(shown).every((t) => t.text.startsWith(EXT_REFRESH[lang])), `the notice is never replaced: ${JSON.stringify(times)}`);
  });

  it("keeps the place when a paragraph and an image are written above it", async () => {
    const place = await readAt("S11 P2.", -80);
    const text = readFileSync(doc, "utf8").replace(
      `## ${sectionTitle(3)}`,
      `A paragraph written above the place.\n\n![Another figure](images/figure-4.png)\n\n## ${sectionTitle(3)}`,
    );
    await save(text, "A paragraph written above the place.");
    assertSamePlace(await steadyPlace(), place, "after writing above");
  });

  it("keeps the place through three saves in a row", async () => {
    const place = await readAt("S14 P4.", -200);
    let text = readFileSync(doc, "utf8");
    for (let i = 1; i <= 3; i++) {
      text = text.replace(`## ${sectionTitle(20)}`, `Edit ${i} below the place.\n\n## ${sectionTitle(20)}`);
      await save(text, `Edit ${i} below the place.`);
      assertSamePlace(await steadyPlace(), place, `after save ${i}`);
      await sleep(600);
    }
  });

  it("keeps the place through saves quicker than the render", async () => {
    const place = await readAt("S16 P2.", -120);
    let text = readFileSync(doc, "utf8");
    for (let i = 1; i <= 3; i++) {
      text = text.replace(`## ${sectionTitle(2)}`, `Quick edit ${i} above.\n\n## ${sectionTitle(2)}`);
      writeFileSync(doc, text);
      // Just over the watcher's half-second poll: each save is seen, the renders overlap.
      await sleep(700);
    }
    await app.waitForPage(() => document.getElementById("qx-content").textContent.includes("Quick edit 3 above."), [], {
      what: "the last quick save",
      timeout: LONG_MS,
    });
    insertion = await app.waitForPage(settledAfter, [insertion + 1], { what: "the last reload to be enhanced", timeout: LONG_MS });
    assertSamePlace(await steadyPlace(), place, "after three quick saves");
  });

  it("keeps the first visible block when the font gets bigger and smaller", async () => {
    const place = await readAt("S12 P2.", -60);
    const share = (p) => p.top / p.height;
    let pressed = false;
    for (const b of await app.driver.findElements({ css: ".actions button.icon" })) {
      if ((await b.getText()) !== "A＋") continue;
      await b.click();
      pressed = true;
    }
    assert.ok(pressed, "the A＋ button");
    await app.waitForPage(() => document.getElementById("qx-content").style.fontSize === "110%", [], { what: "the bigger font" });
    const big = await steadyPlace();
    assert.equal(big.text, place.text, "bigger: the same block is first visible");
    assert.ok(Math.abs(share(big) - share(place)) < 0.02, `bigger: ${share(big)} of the block above the top, was ${share(place)}`);
    // The keys too: "-" twice, back to 100 % and then 90 %.
    await app.driver.actions().sendKeys("-").perform();
    await app.driver.actions().sendKeys("-").perform();
    await app.waitForPage(() => document.getElementById("qx-content").style.fontSize === "90%", [], { what: "the smaller font" });
    const small = await steadyPlace();
    assert.equal(small.text, place.text, "smaller: the same block is first visible");
    assert.ok(Math.abs(share(small) - share(place)) < 0.02, `smaller: ${share(small)} of the block above the top, was ${share(place)}`);
    await app.driver.actions().sendKeys("0").perform();
    await app.waitForPage(() => document.getElementById("qx-content").style.fontSize === "100%", [], { what: "the font reset" });
    assert.equal((await steadyPlace()).text, place.text, "reset: the same block is first visible");
  });

  // In the page: the active outline entry's text, once the pane has stopped scrolling.
  const activeEntry = () => document.querySelector(".outline a.active")?.textContent ?? null;

  async function stoppedScrolling() {
    let last = -1;
    await waitFor(
      async () => {
        const top = await app.evaluate(() => document.querySelector("main.content").scrollTop);
        const stopped = top === last;
        last = top;
        return stopped;
      },
      { interval: 300, what: "the pane to stop scrolling" },
    );
  }

  for (const n of [14, 5, 23, 24]) {
    it(`names the clicked section in the outline after a jump: section ${n}`, async () => {
      const entries = await app.driver.findElements({ css: ".outline a" });
      let clicked = false;
      for (const e of entries) {
        if ((await e.getAttribute("textContent")) === sectionTitle(n)) {
          await e.click();
          clicked = true;
          break;
        }
      }
      assert.ok(clicked, `an outline entry for ${sectionTitle(n)}`);
      await stoppedScrolling();
      assert.equal(await app.evaluate(activeEntry), sectionTitle(n));
    });
  }

  it("names the section whose heading is at the pane's top after scrolling", async () => {
    for (const n of [6, 13, 7]) {
      await app.evaluate((title) => {
        const pane = document.querySelector("main.content");
        const h = [...document.querySelectorAll(".qx-content h2")].find((e) => e.textContent === title);
        pane.scrollTop += h.getBoundingClientRect().top - pane.getBoundingClientRect().top;
      }, sectionTitle(n));
      await stoppedScrolling();
      assert.equal(await app.evaluate(activeEntry), sectionTitle(n), `scrolled to section ${n}`);
    }
    // With the wheel, a notch at a time: section 7 stays the active one until the heading of
    // section 8 comes up to the pane's top (where the outline puts headings, and a little below).
    const pane = await app.driver.findElement({ css: "main.content" });
    const nextHeading = () =>
      app.evaluate((title) => {
        const p = document.querySelector("main.content");
        const h = [...document.querySelectorAll(".qx-content h2")].find((e) => e.textContent === title);
        return h.getBoundingClientRect().top - p.getBoundingClientRect().top;
      }, sectionTitle(8));
    let notches = 0;
    for (let top = await nextHeading(); top > 0; top = await nextHeading()) {
      const active = await app.evaluate(activeEntry);
      if (top > 80) assert.equal(active, sectionTitle(7), `the heading of section 8 ${top} px below the top`);
      assert.ok(++notches < 60, "the wheel reaches section 8");
      await app.driver.actions().scroll(0, 0, 0, 120, pane).perform();
      // WebKitWebDriver measures a wheel against the last one of the input state: start afresh.
      await app.driver.actions().clear();
      await stoppedScrolling();
    }
    assert.ok(notches > 3, `scrolled by the wheel (${notches} notches)`);
    assert.equal(await app.evaluate(activeEntry), sectionTitle(8), "the heading of section 8 at the top");
  });

  it("names the last section after End and the title after Home, each entry in the side bar's view", async () => {
    // The outline is longer than the side bar: an entry at either end is out of view unless scrolled to.
    const entryInView = () => {
      const entry = document.querySelector(".outline a.active");
      const bar = document.querySelector(".sidebar").getBoundingClientRect();
      const box = entry?.getBoundingClientRect();
      return { text: entry?.textContent ?? null, inView: Boolean(box && box.top >= bar.top && box.bottom <= bar.bottom) };
    };
    assert.ok(await app.evaluate(() => document.querySelector(".sidebar").scrollHeight > document.querySelector(".sidebar").clientHeight * 1.2), "an outline taller than the side bar");
    await app.evaluate(() => document.querySelector("main.content").focus({ preventScroll: true }));
    for (const [key, title] of [[Key.END, sectionTitle(24)], [Key.HOME, "A chapter to read in"]]) {
      await app.driver.actions().sendKeys(key).perform();
      await stoppedScrolling();
      assert.deepEqual(await app.evaluate(entryInView), { text: title, inView: true });
    }
  });
});

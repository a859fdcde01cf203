// Layout and keyboard reading in the real window, measured through WebDriver: the split view keeps
// its two panes in their halves at every width from the window's minimum up, with wide content
// scrolling inside its own block; the toolbar fits one row at the default width in each of the
// eight languages and never overlaps itself at the minimum; the reading keys scroll the pane from
// the moment a document opens, the pane and the front-matter toggle are reached with Tab, and the
// single-letter keys act again after a menu or the check box did their job. On a README: tables
// wrap and fit their column, English keeps Latin fonts in the Chinese interface, blocked badges
// stay badge-sized in their line, task boxes read in both themes, and the heading mark shows.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { Key } from "selenium-webdriver";

import { Profile, endAllAndCheck, launchQuex, sleep, waitFor } from "../support/harness.js";

/** The window's least width (native/src/shell/app.cc), the default and two wider ones. */
const MIN_WIDTH = 480;
const DEFAULT_WIDTH = 960;
const WIDTHS = [MIN_WIDTH, DEFAULT_WIDTH, 1280, 1600];
const LANGS = ["zh", "en", "ja", "ko", "de", "es", "fr", "ru"];

// Screenshots for a person to look at, when QUEX_E2E_SHOTS names a folder.
const SHOTS = process.env.QUEX_E2E_SHOTS ?? null;
async function shot(app, name) {
  if (!SHOTS) return;
  mkdirSync(SHOTS, { recursive: true });
  writeFileSync(path.join(SHOTS, `${name}.png`), await app.screenshot());
}

function figureSvg(n) {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="1400" height="500" viewBox="0 0 1400 500">
  <rect x="4" y="4" width="1392" height="492" fill="#eef4ff" stroke="#0969da" stroke-width="8"/>
  <circle cx="700" cy="250" r="${100 + n * 20}" fill="#ffd33d"/>
  <text x="24" y="60" font-size="40" font-family="DejaVu Sans">Figure ${n}</text>
</svg>
`;
}

/**
 * A real-size chapter (about 30 KB): front matter, headings on three levels, long paragraphs, a
 * listing in every section with lines far wider than any pane, two 10-column tables, two wide
 * figures, a formula far wider than a pane, a Mermaid diagram, a callout and a long address.
 */
function writeChapter(dir) {
  const md = ["---", "title: Streams and Batches", "author: Ada Example", "tags: [streams, batches]", "---", "", "# Chapter 7: Streams and Batches", ""];
  const para = (s, p) =>
    `Paragraph ${s}.${p} takes up the discussion of how batches move through stage ${s} of the pipeline, why a reader who has followed the earlier chapters should care about the ordering of records within and across batches, what the system guarantees when a stream is cut short by a failure in the middle of its work, and how the \`checkpoint_${s}\` call and the **retry budget** interact with back-pressure from slower consumers further down the line.`;
  for (let s = 1; s <= 6; s++) {
    md.push(`## 7.${s} Section on topic ${s}`, "");
    for (let p = 1; p <= 4; p++) md.push(para(s, p), "");
    md.push(`### 7.${s}.1 A closer look`, "", para(s, 5), "");
    if (s === 1 || s === 4) {
      writeFileSync(path.join(dir, `figure-${s}.svg`), figureSvg(s));
      md.push(`![Figure ${s}](figure-${s}.svg)`, "", `Caption ${s} describes the figure above.`, "");
    }
    md.push("```python", `def pipeline_${s}(batches, *, weight_function=default_weight_function, label_prefix="stage-${s}", retry_budget=RetryBudget(max_attempts=5, backoff_seconds=0.25)):`);
    for (let k = 1; k <= 12; k++) {
      md.push(`    result_${s}_${k} = transform(batch_${k}, weight=${k * 3}, label=f"{label_prefix} row ${k}", options={"strict": True, "keep_order": True})  # step ${k}`);
    }
    md.push(`    return "listing ${s} done"`, "```", "");
    if (s === 2 || s === 5) {
      const cols = Array.from({ length: 10 }, (_, i) => `Column${i + 1}`);
      md.push(`| ${cols.join(" | ")} |`, `|${cols.map(() => "---").join("|")}|`);
      for (let r = 1; r <= 5; r++) md.push(`| ${cols.map((_, i) => `cell ${r}-${i + 1} holds several words`).join(" | ")} |`);
      md.push("");
    }
    if (s === 3) {
      md.push("$$", Array.from({ length: 40 }, (_, i) => `x_{${i + 1}}`).join(" + ") + " = T", "$$", "");
      md.push("Inline $e^{i\\pi}+1=0$ stays inline, and https://example.com/a/very/long/address/that/has/no/spaces/at/all/and/goes/on/and/on/for/a/while.html breaks.", "");
    }
    if (s === 4) {
      md.push("```mermaid", "graph LR", "  A[Reader of the batch stream] --> B[Parser of records and headers]", "  B --> C[Validator of schemas]", "  C --> D[Writer to the durable log]", "  D --> E[Acknowledger of the consumer group]", "```", "");
    }
    if (s === 6) md.push("> [!NOTE]", `> A callout with a long line: ${"word ".repeat(60)}`, "");
  }
  md.push("The chapter ends here with its last line.", "");
  const file = path.join(dir, "chapter.md");
  writeFileSync(file, md.join("\n"));
  return file;
}

// Page functions (sent as source text): each is self-contained.

// Waits until the chapter is ready, its diagram drawn: the diagram is drawn once it comes near the
// screen, so it is brought there, and the pane then goes back to the top.
async function waitForChapter(app, what) {
  await app.waitUntilSettled({ what, timeout: 60_000 });
  await app.evaluate(() => {
    document.querySelector("article.qx-content .mermaid-block").scrollIntoView();
    return true;
  });
  await app.waitForPage(chapterReady, [], { what, timeout: 60_000 });
  await app.evaluate(() => {
    document.querySelector("main.content").scrollTop = 0;
    return true;
  });
}

function chapterReady() {
  const article = document.querySelector("article.qx-content");
  if (!article || !article.querySelector("h1")) return false;
  const images = [...article.querySelectorAll("img")];
  return (
    article.querySelector(".mermaid-block svg") !== null &&
    article.querySelector(".math-block .katex") !== null &&
    article.querySelectorAll(".table-wrap").length === 2 &&
    images.length === 2 &&
    images.every((img) => img.getAttribute("src"))
  );
}

// Pictures load when they come near the view: brings each one there, then the pane back to its top.
async function loadFigures() {
  const images = [...document.querySelectorAll("article.qx-content img")];
  for (const img of images) {
    img.scrollIntoView();
    await new Promise((resolve) => {
      if (img.complete && img.naturalWidth > 0) return resolve();
      img.addEventListener("load", resolve, { once: true });
      img.addEventListener("error", resolve, { once: true });
      setTimeout(resolve, 10_000);
    });
  }
  document.querySelector("main.content").scrollTop = 0;
  return images.every((img) => img.complete && img.naturalWidth > 0);
}

function chooseOption(css, value) {
  const select = document.querySelector(css);
  select.value = value;
  select.dispatchEvent(new Event("change", { bubbles: true }));
  return select.value;
}

// The two panes of the split view and where every block of the rendered one lies.
function splitFacts() {
  const box = (el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width };
  };
  const pane = document.querySelector("main.content");
  const source = document.querySelector("pre.source");
  const article = pane?.querySelector("article.qx-content");
  if (!pane || !source || !article) return null;
  const p = box(pane);
  // The pane's own area, less its scroll bar.
  const inner = { left: p.left + pane.clientLeft, right: p.left + pane.clientLeft + pane.clientWidth };
  const blocks = [...article.children, ...article.querySelectorAll(".code-block, .table-wrap, .math-block, .mermaid-block, img, .callout")];
  const outside = blocks
    .map((el) => ({ what: `${el.tagName.toLowerCase()}.${el.className}`, ...box(el) }))
    .filter((b) => b.width > 0 && (b.left < inner.left - 0.5 || b.right > inner.right + 0.5));
  // The block, or a box in it (a listing scrolls in its code element), scrolls sideways.
  const scrollsInside = (css, inside = "*") =>
    [...article.querySelectorAll(css)].map(
      (el) =>
        [el, ...el.querySelectorAll(inside)].some((s) => s.scrollWidth > s.clientWidth + 1) &&
        el.getBoundingClientRect().right <= inner.right + 0.5,
    );
  return {
    innerWidth: window.innerWidth,
    pane: p,
    source: box(source),
    sidebar: box(document.querySelector(".sidebar")),
    article: box(article),
    inner,
    outside,
    paneOverflowX: pane.scrollWidth - pane.clientWidth,
    codeScrolls: scrollsInside(".code-block", "pre, code"),
    tableScrolls: scrollsInside(".table-wrap", ":scope > table"),
    formulaScrolls: scrollsInside(".math-block", ".katex-display"),
    images: [...article.querySelectorAll("img")].map((img) => {
      const r = img.getBoundingClientRect();
      return { width: r.width, height: r.height };
    }),
  };
}

// The toolbar's controls (each button of a group on its own) and the title.
function toolbarFacts() {
  const box = (el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height };
  };
  // The hit count is drawn inside the search box: it is measured on its own.
  const controls = [...document.querySelectorAll(".topbar .actions > :not(.hits)")].flatMap((el) =>
    el.classList.contains("group") ? [...el.children] : [el],
  );
  const hits = document.querySelector(".topbar .actions > .hits");
  const name = (el) => `${el.tagName.toLowerCase()}${el.className ? "." + el.className.split(" ").join(".") : ""}${el.title ? ` "${el.title}"` : ""}`;
  return {
    lang: window.__QUEX_LANG__,
    innerWidth: window.innerWidth,
    topbar: box(document.querySelector(".topbar")),
    title: { name: "title", ...box(document.querySelector(".topbar .title")) },
    controls: controls.map((el) => ({ name: name(el), ...box(el) })),
    hits: hits ? { text: hits.textContent, ...box(hits) } : null,
  };
}

function typeSearch(text) {
  const box = document.querySelector("input.search");
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(box, text);
  box.dispatchEvent(new Event("input", { bubbles: true }));
}

// One row: some horizontal line crosses every box.
function oneRow(boxes) {
  return Math.max(...boxes.map((b) => b.top)) < Math.min(...boxes.map((b) => b.bottom));
}

function overlaps(a, b) {
  return Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
}

function overlappingPairs(boxes) {
  const pairs = [];
  for (let i = 0; i < boxes.length; i++) {
    for (let j = i + 1; j < boxes.length; j++) if (overlaps(boxes[i], boxes[j])) pairs.push(`${boxes[i].name} × ${boxes[j].name}`);
  }
  return pairs;
}

async function resize(app, width, height = 800) {
  await app.driver.manage().window().setRect({ width, height });
  await waitFor(async () => (await app.evaluate(() => window.innerWidth)) === width, { what: `the window width ${width}` });
  // Two frames for the layout to settle.
  await app.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true)))));
}

async function setLang(app, lang) {
  await app.evaluate(chooseOption, "select.lang", lang);
  await app.waitForPage((l) => window.__QUEX_LANG__ === l, [lang], { what: `the language ${lang}` });
}

async function setMode(app, mode) {
  await app.evaluate(chooseOption, ".actions select.view", mode);
  await app.waitForPage((m) => document.querySelector(".body")?.classList.contains(`mode-${m}`), [mode], { what: `the ${mode} view` });
}

const active = (app) =>
  app.evaluate(() => {
    const el = document.activeElement;
    return el ? `${el.tagName.toLowerCase()}${el.className ? "." + String(el.className).split(" ").join(".") : ""}` : null;
  });

const paneScroll = (app, css = "main.content") =>
  app.evaluate((c) => {
    const el = document.querySelector(c);
    return { top: el.scrollTop, most: el.scrollHeight - el.clientHeight, height: el.clientHeight };
  }, css);

async function press(app, ...keys) {
  await app.driver.actions().sendKeys(...keys).perform();
}

describe("layout and keyboard reading in the real window", () => {
  const profile = new Profile();
  const chapter = writeChapter(profile.files);
  let app;

  before(async () => {
    app = await launchQuex({ args: [chapter], profile });
    await waitForChapter(app, "the chapter with its figures, formula and diagram");
    assert.ok(await app.evaluate(loadFigures), "the figures load");
  });

  after(() => endAllAndCheck(() => profile.remove()));

  describe("keyboard reading", () => {
    it("scrolls the reading pane with the reading keys right after the open, without a click", async () => {
      // Nothing has been clicked: the keys reach the page itself, not the pane.
      assert.equal(await active(app), "body");
      const start = await paneScroll(app);
      assert.equal(start.top, 0);
      assert.ok(start.most > 3 * start.height, `the chapter scrolls: ${JSON.stringify(start)}`);

      await press(app, Key.PAGE_DOWN);
      const afterPageDown = await paneScroll(app);
      assert.ok(afterPageDown.top > start.height / 2, `Page Down moves about a page: ${JSON.stringify(afterPageDown)}`);
      await press(app, Key.SPACE);
      const afterSpace = await paneScroll(app);
      assert.ok(afterSpace.top > afterPageDown.top + start.height / 2, `Space moves a page on: ${afterSpace.top}`);
      await app.driver.actions().keyDown(Key.SHIFT).sendKeys(Key.SPACE).keyUp(Key.SHIFT).perform();
      assert.ok((await paneScroll(app)).top < afterSpace.top, "Shift+Space moves back");
      await press(app, Key.PAGE_UP);
      assert.ok((await paneScroll(app)).top < afterPageDown.top, "Page Up moves back");
      await press(app, Key.END);
      const atEnd = await paneScroll(app);
      assert.ok(Math.abs(atEnd.top - atEnd.most) <= 1, `End goes to the end: ${JSON.stringify(atEnd)}`);
      await press(app, Key.HOME);
      assert.equal((await paneScroll(app)).top, 0, "Home goes to the top");
      await press(app, Key.ARROW_DOWN);
      const line = (await paneScroll(app)).top;
      assert.ok(line > 0 && line < start.height / 2, `Arrow Down moves a line: ${line}`);
      await press(app, Key.ARROW_UP);
      assert.equal((await paneScroll(app)).top, 0, "Arrow Up moves it back");
      // The keys typed nothing anywhere and changed no setting.
      assert.equal(await app.evaluate(() => document.querySelector("input.search").value), "");
    });

    it("reaches the pane with one Tab from the last toolbar control and shows the focus ring in both themes", async () => {
      for (const theme of ["light", "dark"]) {
        if ((await app.evaluate(() => document.documentElement.dataset.theme)) !== theme) {
          await app.evaluate(() => document.activeElement?.blur());
          await press(app, "t");
          await app.waitForPage((t) => document.documentElement.dataset.theme === t, [theme], { what: `the ${theme} theme` });
        }
        await app.evaluate(() => {
          const controls = document.querySelectorAll(".topbar .actions button, .topbar .actions input, .topbar .actions select");
          controls[controls.length - 1].focus();
        });
        assert.equal(await active(app), "button.ghost", "the last toolbar control is the Close button");
        await press(app, Key.TAB);
        assert.equal(await active(app), "main.content");
        const ring = await app.evaluate(() => {
          const pane = document.activeElement;
          const style = getComputedStyle(pane);
          const accent = getComputedStyle(document.documentElement).getPropertyValue("--accent").trim();
          // The accent in the form the computed colour takes.
          const probe = document.body.appendChild(document.createElement("span"));
          probe.style.color = accent;
          const accentColour = getComputedStyle(probe).color;
          probe.remove();
          return {
            focusVisible: pane.matches(":focus-visible"),
            style: style.outlineStyle,
            width: parseFloat(style.outlineWidth),
            colour: style.outlineColor,
            accentColour,
            tabIndex: pane.tabIndex,
          };
        });
        assert.equal(ring.tabIndex, 0);
        assert.ok(ring.focusVisible, "the pane shows keyboard focus");
        assert.equal(ring.style, "solid", JSON.stringify(ring));
        assert.ok(ring.width >= 2, JSON.stringify(ring));
        assert.equal(ring.colour, ring.accentColour, `the ring has the ${theme} theme's accent colour`);
        await shot(app, `focus-ring-${theme}`);
        // With the pane focused the keys scroll it as well.
        await press(app, Key.PAGE_DOWN);
        await waitFor(async () => (await paneScroll(app)).top > 0, { what: "the focused pane to scroll" });
        await press(app, Key.HOME);
        await waitFor(async () => (await paneScroll(app)).top === 0, { what: "the focused pane back at the top" });
      }
    });

    it("reaches the front-matter toggle with Tab and opens and closes it with Enter and Space", async () => {
      await app.evaluate(() => document.querySelector("main.content").focus());
      let reached = false;
      for (let i = 0; i < 120 && !reached; i++) {
        await press(app, Key.TAB);
        reached = (await active(app)) === "button.fm-toggle";
      }
      assert.ok(reached, "Tab reaches the front-matter toggle");
      const panel = () =>
        app.evaluate(() => ({
          expanded: document.querySelector(".fm-toggle").getAttribute("aria-expanded"),
          shown: document.querySelector("pre.fm")?.textContent ?? null,
        }));
      assert.deepEqual(await panel(), { expanded: "false", shown: null });
      await press(app, Key.ENTER);
      await waitFor(async () => (await panel()).expanded === "true", { what: "the panel to open on Enter" });
      assert.match((await panel()).shown, /^title: Streams and Batches$/m);
      await press(app, Key.SPACE);
      await waitFor(async () => (await panel()).expanded === "false", { what: "the panel to close on Space" });
      assert.equal((await panel()).shown, null);
      assert.equal(await active(app), "button.fm-toggle", "the toggle keeps the focus");
    });

    it("acts on the single-letter keys again after a choice in the view menu, the language menu and the check box", async () => {
      const theme = () => app.evaluate(() => document.documentElement.dataset.theme);
      const toggledBy = async (what) => {
        const before = await theme();
        await press(app, "t");
        await waitFor(async () => (await theme()) !== before, { what: `t to switch the theme after ${what}`, timeout: 3000 });
      };
      // A choice made the way a user makes it: a click on the option.
      await app.driver.findElement({ css: '.actions select.view option[value="split"]' }).click();
      await app.waitForPage(() => document.querySelector(".body.mode-split") !== null, [], { what: "the split view" });
      assert.equal(await active(app), "main.content", "the choice hands the focus to the reading pane");
      await toggledBy("the view menu");

      await app.driver.findElement({ css: 'select.lang option[value="de"]' }).click();
      await app.waitForPage(() => window.__QUEX_LANG__ === "de", [], { what: "German" });
      assert.equal(await active(app), "main.content");
      await toggledBy("the language menu");

      await app.driver.findElement({ css: "label.chk input" }).click();
      await app.waitForPage(() => document.querySelector("label.chk input").checked, [], { what: "the check box" });
      await toggledBy("the check box");
      await app.driver.findElement({ css: "label.chk input" }).click();

      // Escape on a menu hands the keys back too, and 's' then moves the view on.
      await app.evaluate(() => document.querySelector(".actions select.view").focus());
      await press(app, Key.ESCAPE);
      assert.equal(await active(app), "main.content");
      await press(app, "s");
      await app.waitForPage(() => document.querySelector(".body.mode-rendered") !== null, [], { what: "s to move split on to rendered" });
      await setLang(app, "en");
    });

    it("keeps keys typed into the search box as text", async () => {
      const before = await app.evaluate(() => ({ theme: document.documentElement.dataset.theme, mode: document.querySelector(".body").className }));
      await app.driver.findElement({ css: "input.search" }).click();
      await press(app, "stw+0-=T ");
      assert.equal(await app.evaluate(() => document.querySelector("input.search").value), "stw+0-=T ");
      const now = await app.evaluate(() => ({ theme: document.documentElement.dataset.theme, mode: document.querySelector(".body").className }));
      assert.deepEqual(now, before);
      // The reading keys move the caret in the box, not the pane (a search may have moved it to a hit).
      const place = (await paneScroll(app)).top;
      await press(app, Key.HOME, "[", Key.END, "]", Key.PAGE_DOWN, Key.ARROW_LEFT, "|");
      assert.equal(await app.evaluate(() => document.querySelector("input.search").value), "[stw+0-=T |]");
      assert.equal((await paneScroll(app)).top, place, "keys typed in the box leave the pane where it was");
      await press(app, Key.ESCAPE);
      assert.equal(await active(app), "main.content", "Escape leaves the box for the pane");
      await app.evaluate(() => {
        const box = document.querySelector("input.search");
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(box, "");
        box.dispatchEvent(new Event("input", { bubbles: true }));
      });
    });

    it("in split mode scrolls the rendered pane unless the reader focused the source pane, and the other follows", async () => {
      await setMode(app, "split");
      await app.evaluate(() => document.activeElement?.blur());
      // A page step of a pane, as the reading keys take it.
      const page = (p) => Math.max(p.height - 40, p.height * 0.8);
      // The switch keeps the reader's place, so the pane need not start at the top.
      await sleep(300);
      const renderedStart = await paneScroll(app);
      await press(app, Key.PAGE_DOWN);
      await waitFor(async () => (await paneScroll(app)).top > renderedStart.top, { what: "the rendered pane to scroll" });
      const renderedNow = (await paneScroll(app)).top;
      assert.ok(Math.abs(renderedNow - Math.min(renderedStart.top + page(renderedStart), renderedStart.most)) <= 1, `the key moved the rendered pane a page (${renderedStart.top} → ${renderedNow})`);
      await waitFor(async () => (await paneScroll(app, "pre.source.pane")).top > 0, { what: "the source pane to follow" });
      await app.driver.findElement({ css: "pre.source.pane" }).click();
      assert.equal(await active(app), "pre.source.source-view.pane");
      // A click gives the focus without the keyboard's ring.
      assert.equal(await app.evaluate(() => document.activeElement.matches(":focus-visible")), false);
      const sourceStart = await paneScroll(app, "pre.source.pane");
      const rendered = (await paneScroll(app)).top;
      await press(app, Key.PAGE_DOWN);
      const moved = Math.min(sourceStart.top + page(sourceStart), sourceStart.most);
      await waitFor(async () => Math.abs((await paneScroll(app, "pre.source.pane")).top - moved) <= 1, { what: "the source pane to scroll a page" });
      await waitFor(async () => (await paneScroll(app)).top !== rendered, { what: "the rendered pane to follow" });
      await app.evaluate(() => {
        document.querySelector("main.content").scrollTop = 0;
        document.querySelector("pre.source.pane").scrollTop = 0;
        document.activeElement?.blur();
      });
      await setMode(app, "rendered");
    });
  });

  describe("the split view on a real-size chapter", () => {
    before(async () => {
      await setMode(app, "split");
      await waitForChapter(app, "the chapter in the split view");
      assert.ok(await app.evaluate(loadFigures), "the figures load");
    });

    for (const width of WIDTHS) {
      it(`keeps both panes in their halves and every block inside the rendered pane at ${width} px`, async () => {
        await resize(app, width);
        const f = await app.evaluate(splitFacts);
        assert.ok(f, "both panes are shown");
        const detail = JSON.stringify({ pane: f.pane, source: f.source, article: f.article, sidebar: f.sidebar });
        // Side by side, not overlapping, inside the window, as wide as each other.
        assert.ok(f.pane.right <= f.source.left + 0.5, `the panes do not overlap: ${detail}`);
        assert.ok(f.pane.left >= f.sidebar.right - 0.5, `the rendered pane starts after the side bar: ${detail}`);
        assert.ok(f.source.right <= f.innerWidth + 0.5, `the source pane ends inside the window: ${detail}`);
        assert.ok(Math.abs(f.pane.width - f.source.width) <= 2, `two halves: ${detail}`);
        // The article and every block in it lie inside the pane; nothing makes the pane scroll sideways.
        assert.ok(f.article.left >= f.inner.left - 0.5 && f.article.right <= f.inner.right + 0.5, `the article fits its pane: ${detail}`);
        assert.deepEqual(f.outside, [], "blocks reaching outside the rendered pane");
        assert.ok(f.paneOverflowX <= 0, `the rendered pane does not scroll sideways (${f.paneOverflowX} px)`);
        // What cannot wrap scrolls inside its own block; pictures shrink.
        assert.equal(f.codeScrolls.length, 6);
        assert.ok(f.codeScrolls.every(Boolean), `every listing scrolls inside its block: ${f.codeScrolls}`);
        assert.ok(f.tableScrolls.length === 2 && f.tableScrolls.every(Boolean), `the tables scroll inside their blocks: ${f.tableScrolls}`);
        assert.ok(f.formulaScrolls.length === 1 && f.formulaScrolls.every(Boolean), `the wide formula scrolls inside its block: ${f.formulaScrolls}`);
        // The figures are drawn 1400 × 500: each shrinks to its pane and keeps its proportions.
        assert.ok(
          f.images.every((i) => i.width > 0 && i.width < 1400 && Math.abs(i.height / i.width - 500 / 1400) < 0.02),
          `the figures shrink: ${JSON.stringify(f.images)}`,
        );
        await shot(app, `split-${width}`);
      });
    }

    after(async () => {
      await resize(app, DEFAULT_WIDTH, 680);
      await setMode(app, "rendered");
    });
  });

  describe("the toolbar", () => {
    before(async () => {
      await resize(app, DEFAULT_WIDTH, 680);
    });

    for (const lang of LANGS) {
      it(`sits in one row at the default ${DEFAULT_WIDTH} px in ${lang}, and wraps without overlaps at ${MIN_WIDTH} px`, async () => {
        await resize(app, DEFAULT_WIDTH, 680);
        await setLang(app, lang);
        const wide = await app.evaluate(toolbarFacts);
        const boxes = [wide.title, ...wide.controls];
        const tallest = Math.max(...wide.controls.map((c) => c.height));
        assert.ok(oneRow(boxes), `one row in ${lang}: ${JSON.stringify(boxes.map((b) => [b.name, b.top, b.bottom]))}`);
        assert.ok(wide.topbar.height < tallest * 1.8, `the bar is one row high (${wide.topbar.height} px, controls ${tallest} px)`);
        assert.deepEqual(overlappingPairs(boxes), [], `no overlaps at ${DEFAULT_WIDTH} px in ${lang}`);
        assert.ok(boxes.every((b) => b.left >= 0 && b.right <= wide.innerWidth), "everything inside the window");
        await shot(app, `toolbar-${DEFAULT_WIDTH}-${lang}`);

        // A search's hit count (three digits here) sits inside the search box: still one row.
        await app.evaluate(typeSearch, "e");
        await app.waitForPage(
          () => Number.parseInt(document.querySelector(".topbar .actions > .hits")?.getAttribute("data-count") ?? "", 10) >= 100,
          [],
          { what: "a three-digit hit count" },
        );
        const searching = await app.evaluate(toolbarFacts);
        const search = searching.controls.find((c) => c.name.startsWith("input.search"));
        const countBoxes = [searching.title, ...searching.controls];
        assert.ok(oneRow(countBoxes), `one row with a hit count in ${lang}`);
        assert.deepEqual(overlappingPairs(countBoxes), [], `no overlaps with a hit count in ${lang}`);
        const h = searching.hits;
        assert.ok(h && h.width > 0, "the count is shown");
        assert.ok(h.left >= search.left && h.right <= search.right + 0.5 && h.top >= search.top && h.bottom <= search.bottom, `the count lies inside the search box: ${JSON.stringify({ h, search })}`);
        await shot(app, `toolbar-${DEFAULT_WIDTH}-${lang}-search`);
        await app.evaluate(typeSearch, "");
        await app.waitForPage(() => document.querySelector(".topbar .actions > .hits") === null, [], { what: "the count to go" });

        await resize(app, MIN_WIDTH, 680);
        const narrow = await app.evaluate(toolbarFacts);
        const narrowBoxes = [narrow.title, ...narrow.controls];
        assert.deepEqual(overlappingPairs(narrowBoxes), [], `no overlaps at ${MIN_WIDTH} px in ${lang}`);
        const cut = narrowBoxes.filter((b) => b.width <= 0 || b.left < 0 || b.right > narrow.innerWidth + 0.5);
        assert.deepEqual(cut, [], `every control whole and inside the window at ${MIN_WIDTH} px in ${lang}`);
        await shot(app, `toolbar-${MIN_WIDTH}-${lang}`);
      });
    }

    after(async () => {
      await resize(app, DEFAULT_WIDTH, 680);
      await setLang(app, "en");
    });
  });
});

/**
 * A README as projects write them: a row of badges, prose with apostrophes, a task list, and
 * tables whose text, links, addresses and code are far wider than a column unless they wrap.
 */
function writeReadme(dir) {
  const md = [
    "# quex-tools",
    "",
    "[![Build](https://img.test/build.svg)](https://ci.test/) [![npm](https://img.test/npm.svg)](https://npm.test/) [![Coverage 97%](https://img.test/cov.svg)](https://cov.test/) [![License: MIT](https://img.test/mit.svg)](https://license.test/)",
    "",
    "It won’t change your files, and it doesn’t phone home: that’s the point of a viewer.",
    "",
    "- [ ] an open task",
    "- [x] a finished task",
    "",
    "## Options",
    "",
  ];
  const sentence = (i) =>
    `Writes the document as ${["a PDF", "HTML", "a Word file", "rich text"][i % 4]} beside it, named after it, unless \`-o\` names another path; the file is written new and renamed into place.`;
  for (let t = 0; t < 6; t++) {
    md.push("| Option | What it does | See also | Default |", "|---|---|---|---|");
    for (let r = 0; r < 3; r++) {
      md.push(`| \`--export-${t}-${r} --quiet\` | ${sentence(r)} | [the export guide](https://example.com/docs/export#part-${t}) or https://example.com/docs/export/guide/section-${t}/row-${r}.html | \`false\` |`);
    }
    md.push("");
  }
  md.push("## התקנה", "", "- פריט ראשון", "  - פריט מקונן", "- API של המערכת", "  - Nested English names", "  - `npm` מתקין", "");
  md.push("| Name | Kind | Size | Since | Notes | Owner |", "|---|---|---|---|---|---|");
  for (let r = 0; r < 4; r++) md.push(`| item-${r} | \`enum\` | ${r * 1024} | v0.${r} | kept for older documents that still name it in their front matter | the core team |`);
  md.push("");
  const file = path.join(dir, "README.md");
  writeFileSync(file, md.join("\n"));
  return file;
}

// Every table of the article, against the column it sits in.
function tableFacts() {
  const article = document.querySelector("article.qx-content");
  const style = getComputedStyle(article);
  const a = article.getBoundingClientRect();
  const column = { left: a.left + parseFloat(style.paddingLeft), right: a.right - parseFloat(style.paddingRight) };
  const line = parseFloat(getComputedStyle(article.querySelector("td")).lineHeight);
  return {
    column,
    tables: [...article.querySelectorAll(".table-wrap")].map((wrap) => {
      const t = wrap.querySelector("table").getBoundingClientRect();
      return {
        left: t.left,
        right: t.right,
        scrolls: wrap.scrollWidth - wrap.clientWidth,
        tallestCell: Math.max(...[...wrap.querySelectorAll("td")].map((td) => td.getBoundingClientRect().height)),
      };
    }),
    line,
  };
}

// The English paragraph's font: its family list, the first family there that the system has (it
// draws the probe otherwise than a family no system has, which the system answers with its own
// choice: a CJK font on a Chinese desktop), and its apostrophe's width in em.
function englishFontFacts() {
  const p = [...document.querySelectorAll("article.qx-content p")].find((el) => el.textContent.includes("won’t"));
  const families = getComputedStyle(p).fontFamily.split(",").map((f) => f.trim().replace(/^["']|["']$/g, ""));
  const probe = document.createElement("span");
  probe.style.cssText = "position:absolute;font-size:40px;white-space:nowrap";
  probe.textContent = "won’t mmmWWWlli 0123";
  p.append(probe);
  const width = (family) => {
    probe.style.fontFamily = family;
    return probe.getBoundingClientRect().width;
  };
  const generic = /^(?:serif|sans-serif|monospace|cursive|fantasy|system-ui|-apple-system|BlinkMacSystemFont)$/;
  const missing = width('"no-such-font-anywhere"');
  const installed = families.filter((f) => !generic.test(f)).find((f) => width(`"${f}"`) !== missing);
  probe.style.fontFamily = "";
  probe.textContent = "’";
  const apostrophe = probe.getBoundingClientRect().width / 40;
  probe.remove();
  return { families, installed, apostrophe };
}

// The placeholders of the blocked badges, and the name of the top bar's control.
function badgeFacts() {
  const row = document.querySelector("article.qx-content h1 + p");
  const line = parseFloat(getComputedStyle(row).lineHeight);
  return {
    control: document.querySelector("label.chk input").getAttribute("aria-label"),
    rowHeight: row.getBoundingClientRect().height,
    line,
    badges: [...row.querySelectorAll(".asset-placeholder")].map((el) => {
      const r = el.getBoundingClientRect();
      return { text: el.textContent, title: el.title, display: getComputedStyle(el).display, top: r.top, height: r.height, width: r.width };
    }),
    images: row.querySelectorAll("img[src]").length,
  };
}

// The open task's box against the page's background, and whether its item shows a bullet.
function taskBoxFacts() {
  const rgb = (c) => (c.match(/[\d.]+/g) ?? []).slice(0, 3).map(Number);
  const luminance = (c) => {
    const [r, g, b] = rgb(c).map((v) => {
      const s = v / 255;
      return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const contrast = (a, b) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  const box = document.querySelector("article.qx-content li input[type=checkbox]:not(:checked)");
  const page = getComputedStyle(document.querySelector("main.content")).backgroundColor;
  const body = getComputedStyle(document.body).backgroundColor;
  const background = rgb(page).length === 3 && !/rgba\(0, 0, 0, 0\)/.test(page) ? page : body;
  return {
    contrast: contrast(getComputedStyle(box).borderTopColor, background),
    marker: getComputedStyle(box.closest("li")).listStyleType,
  };
}

describe("a README's layout in the real window", () => {
  const profile = new Profile();
  const readme = writeReadme(profile.files);
  let app;

  before(async () => {
    // A Chinese desktop: the interface starts in Chinese, and the system's font matching prefers
    // Chinese fonts for a family it has no better answer for.
    app = await launchQuex({ args: [readme], profile, env: { LANG: "zh_CN.UTF-8" } });
    await app.waitUntilSettled({ what: "the README", timeout: 60_000 });
  });

  after(() => endAllAndCheck(() => profile.remove()));

  for (const width of [DEFAULT_WIDTH, 1280]) {
    it(`fits every table inside its column at ${width} px, its cells wrapping`, async () => {
      await resize(app, width);
      const f = await app.evaluate(tableFacts);
      assert.equal(f.tables.length, 7);
      const outside = f.tables.filter((t) => t.left < f.column.left - 0.5 || t.right > f.column.right + 0.5 || t.scrolls > 0);
      assert.deepEqual(outside, [], `tables outside the column ${JSON.stringify(f.column)}`);
      // The text is wider than the column: the cells wrap it rather than the table growing.
      assert.ok(f.tables.every((t) => t.tallestCell > 2.5 * f.line), `cells wrap: ${JSON.stringify(f.tables.map((t) => t.tallestCell))}`);
      await shot(app, `readme-tables-${width}`);
    });
  }

  it("keeps the English text in a Latin font in the Chinese interface", async () => {
    assert.equal(await app.evaluate(() => window.__QUEX_LANG__), "zh");
    const f = await app.evaluate(englishFontFacts);
    assert.ok(f.installed && !/CJK|PingFang|YaHei|JhengHei|Hei\b|Gothic|Mincho|Song/i.test(f.installed), `the first font drawn is Latin: ${JSON.stringify(f)}`);
    assert.ok(f.apostrophe < 0.5, `the apostrophe is not full-width: ${f.apostrophe} em`);
  });

  it("keeps a right-to-left list's bullets on the right down to its nested items, whatever word an item starts with", async () => {
    const items = await app.evaluate(() =>
      [...document.querySelectorAll("article.qx-content h2 + ul li")].map((li) => [li.firstChild.textContent.trim(), getComputedStyle(li).direction]),
    );
    assert.equal(items.length, 5);
    assert.deepEqual(items.filter(([, direction]) => direction !== "rtl"), [], "items drawn left to right");
  });

  it("keeps blocked badges badge-sized in their line, names the control, and loads one on a click", async () => {
    const f = await app.evaluate(badgeFacts);
    assert.equal(f.badges.length, 4);
    assert.deepEqual(f.badges.map((b) => b.text), ["🔒 Build", "🔒 npm", "🔒 Coverage 97%", "🔒 License: MIT"]);
    for (const b of f.badges) {
      assert.equal(b.display, "inline-block");
      assert.ok(b.height >= 16 && b.height <= 24 && b.width < 200, `badge-sized: ${JSON.stringify(b)}`);
      assert.ok(b.title.includes(`“🖼️ ${f.control}”`), `the notice names the top bar's control "${f.control}": ${b.title}`);
    }
    assert.equal(new Set(f.badges.map((b) => Math.round(b.top))).size, 1, "the badges share one line");
    assert.ok(f.rowHeight < 2 * f.line, `the row stays one line high: ${f.rowHeight} px`);
    await app.driver.findElement({ css: "article.qx-content h1 + p .asset-placeholder" }).click();
    await app.waitForPage(() => document.querySelector("article.qx-content h1 + p img[src='https://img.test/build.svg']") !== null, [], { what: "the clicked badge to load" });
    const after = await app.evaluate(badgeFacts);
    assert.equal(after.images, 1, "only the clicked badge loads");
    assert.equal(after.badges.length, 3);
  });

  it("draws task items without a bullet and an open box that reads in both themes; a heading's mark shows on hover and copies its address", async () => {
    for (const theme of ["light", "dark"]) {
      if ((await app.evaluate(() => document.documentElement.dataset.theme)) !== theme) {
        await app.evaluate(() => document.activeElement?.blur());
        await press(app, "t");
        await app.waitForPage((t) => document.documentElement.dataset.theme === t, [theme], { what: `the ${theme} theme` });
        // Past the theme's colour fade.
        await sleep(400);
      }
      const f = await app.evaluate(taskBoxFacts);
      assert.equal(f.marker, "none");
      assert.ok(f.contrast >= 3, `the open box stands out in the ${theme} theme: ${f.contrast.toFixed(2)}:1`);
      await shot(app, `readme-${theme}`);
    }
    const mark = () => app.evaluate(() => Number(getComputedStyle(document.querySelector("article.qx-content h2 > .heading-link")).opacity));
    assert.equal(await mark(), 0);
    await app.driver.actions().move({ origin: await app.driver.findElement({ css: "article.qx-content h2" }) }).perform();
    await waitFor(async () => (await mark()) === 1, { what: "the link mark to show on hover" });
    await app.driver.findElement({ css: "article.qx-content h2 > .heading-link" }).click();
    const copied = await app.waitForPage(() => navigator.clipboard.readText().then((t) => t.includes("#") && t), [], { what: "the address on the clipboard" });
    assert.equal(copied, `${readme}#options`);
  });
});

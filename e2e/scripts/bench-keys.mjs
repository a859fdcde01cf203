// How fast the reading keys answer in the real window on the generated 1.2 MB book and its 8-fold
// copy: for each key (Page Down, Page Up, Space, End, Home, the arrows), the time from the key
// event in the page to the first frame painted at the pane's new place, median and worst of
// several presses. The floor is the same article's HTML in a bare scroller of the same web view
// (the viewer's own screen taken out of the page; its window listeners stay, with nothing to do),
// moved by a one-line key listener by the same steps at once: the web view's own key scrolling
// is animated, which would time the animation instead. Prints figures and asserts nothing.
// Usage (after `make build`, from e2e/, under Xvfb):  node scripts/bench-keys.mjs [presses]
import { mkdtempSync, rmSync, statSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { Key } from "selenium-webdriver";

import { writeBook } from "../../testdata/book.mjs";
import { launchQuex, sleep } from "../support/harness.js";
import { median, ms, worst } from "../support/figures.js";

const PRESSES = Number(process.argv[2] ?? 7);
// Opening the big book takes a while on a busy machine.
const SETTLE_MS = 300_000;

// The keys in the order pressed: each run of presses starts where the one before it ended.
const KEYS = [
  ["Page Down", Key.PAGE_DOWN],
  ["Page Up", Key.PAGE_UP],
  ["Space", Key.SPACE],
  ["End", Key.END],
  ["Home", Key.HOME],
  ["Arrow Down", Key.ARROW_DOWN],
  ["Arrow Up", Key.ARROW_UP],
];
// End and Home alternate, so each press moves.
const PAIRED = new Set(["End", "Home"]);


// In the page: arms a probe for the next key press on the scroller matching `selector`. From the
// key event it samples the scroller's offset at every frame until it has stood still for a few
// frames; the answer is the frame after the first one drawn at the final offset (that frame has
// been painted by then), or null when the press did not move the scroller.
function armProbe(selector) {
  const STILL_FRAMES = 4;
  const LIMIT_MS = 3000;
  window.__keyProbe = { done: false, ms: null };
  const probe = window.__keyProbe;
  const onKey = () => {
    window.removeEventListener("keydown", onKey, true);
    const t0 = performance.now();
    const pane = document.querySelector(selector);
    const start = pane.scrollTop;
    const frames = [];
    const sample = () => {
      const now = performance.now();
      frames.push({ at: now, top: pane.scrollTop });
      const n = frames.length;
      const still = n > STILL_FRAMES && frames.slice(n - STILL_FRAMES - 1).every((f) => f.top === frames[n - 1].top);
      if ((still && frames[n - 1].top !== start) || now - t0 > LIMIT_MS) {
        const final = frames[n - 1].top;
        const first = frames.findIndex((f) => f.top === final);
        probe.ms = final === start || first + 1 >= n ? null : frames[first + 1].at - t0;
        probe.done = true;
        return;
      }
      requestAnimationFrame(sample);
    };
    requestAnimationFrame(sample);
  };
  window.addEventListener("keydown", onKey, true);
}

// In the page: the viewer's screen hidden and its article emptied, and the article's HTML shown
// instead, moved at once by the reading keys: as the page itself (`page`: the document scrolls)
// or in a plain focused scroller of the window's size (`scroller`). Gives the selector of what
// scrolls and its height.
function showBareFloor(kind) {
  const PAGES = { PageDown: 1, PageUp: -1, " ": 1 };
  const LINES = { ArrowDown: 1, ArrowUp: -1 };
  const article = document.getElementById("qx-content");
  const html = article.innerHTML;
  article.replaceChildren();
  document.getElementById("root").style.display = "none";
  const floor = document.createElement("div");
  floor.innerHTML = html;
  /** @type {Element} */
  let scroller = floor;
  /** @type {HTMLElement | Document} */
  let keys = floor;
  if (kind === "page") {
    for (const el of [document.documentElement, document.body]) el.style.cssText = "overflow:auto;height:auto";
    floor.style.cssText = "padding:0 32px";
    scroller = document.scrollingElement;
    keys = document;
  } else {
    floor.tabIndex = 0;
    floor.style.cssText = "position:fixed;inset:0;overflow:auto;padding:0 32px;outline:none";
  }
  keys.addEventListener(
    "keydown",
    (/** @type {KeyboardEvent} */ e) => {
      e.preventDefault();
      e.stopPropagation();
      if (e.key === "Home") scroller.scrollTop = 0;
      else if (e.key === "End") scroller.scrollTop = scroller.scrollHeight;
      else if (e.key in PAGES) scroller.scrollTop += PAGES[e.key] * 0.8 * scroller.clientHeight;
      else if (e.key in LINES) scroller.scrollTop += LINES[e.key] * 40;
    },
    true,
  );
  document.body.appendChild(floor);
  if (kind === "page") {
    /** @type {HTMLElement | null} */ (document.activeElement)?.blur();
    return { selector: "html", height: scroller.scrollHeight };
  }
  floor.id = "bench-floor";
  floor.focus();
  return { selector: "#bench-floor", height: scroller.scrollHeight };
}

async function pressAndTime(app, selector, key) {
  await app.evaluate(armProbe, selector);
  await app.driver.actions().sendKeys(key).perform();
  for (let i = 0; i < 100; i++) {
    const r = await app.evaluate(() => window.__keyProbe);
    if (r.done) return r.ms;
    await sleep(50);
  }
  return null;
}

// Every key's presses on the scroller matching `selector`, which has the focus.
async function timeKeys(app, selector) {
  const figures = new Map();
  await app.evaluate((s) => (document.querySelector(s).scrollTop = 0), selector);
  await sleep(500);
  for (const [name, key] of KEYS) {
    if (PAIRED.has(name) && figures.has(name)) continue;
    const times = [];
    const partner = PAIRED.has(name) ? KEYS.find(([n]) => PAIRED.has(n) && n !== name) : null;
    const partnerTimes = [];
    for (let i = 0; i < PRESSES; i++) {
      times.push(await pressAndTime(app, selector, key));
      // Between presses the viewer's place keeper takes the place again once scrolling stops.
      await sleep(250);
      if (partner) {
        partnerTimes.push(await pressAndTime(app, selector, partner[1]));
        await sleep(250);
      }
    }
    figures.set(name, times);
    if (partner) figures.set(partner[0], partnerTimes);
  }
  return figures;
}

// The viewer's figures on `file`, then a floor of kind `kind` in the same window.
async function measureBook(file, label, kind) {
  const app = await launchQuex({ args: [file] });
  try {
    await app.waitUntilSettled({ timeout: SETTLE_MS, what: `${label} to settle` });
    await sleep(2000);
    await app.evaluate(() => /** @type {HTMLElement} */ (document.querySelector("main.content")).focus({ preventScroll: true }));
    const ours = await timeKeys(app, "main.content");
    const floor = await app.evaluate(showBareFloor, kind);
    await sleep(2000);
    return { ours, floor: await timeKeys(app, floor.selector), height: floor.height };
  } finally {
    await Promise.race([app.quit().catch(() => {}), sleep(30_000)]);
  }
}

const cell = (xs) => `${ms(median(xs)).padStart(8)} ${ms(worst(xs)).padStart(8)}`;

async function benchBook(file, label) {
  console.log(`\n${label}`);
  // Two windows: one floor each, each after the viewer's own presses.
  const first = await measureBook(file, label, "page");
  const second = await measureBook(file, label, "scroller");
  console.log(`  key → first frame painted at the new place, median and worst of ${PRESSES} presses (${2 * PRESSES} for the viewer, in two windows)`);
  console.log(`  floors: the same HTML (${first.height} px) as a bare page, and in a bare scroller, moved at once`);
  console.log(`  ${"key".padEnd(12)} ${"viewer".padStart(17)}   ${"bare page".padStart(17)}   ${"bare scroller".padStart(17)}   viewer / page`);
  for (const [name] of KEYS) {
    const ours = [...first.ours.get(name), ...second.ours.get(name)];
    const page = first.floor.get(name);
    const m = median(ours);
    const f = median(page);
    const ratio = typeof m === "number" && typeof f === "number" && f > 0 ? `${(m / f).toFixed(2)}x` : "n/a";
    console.log(`  ${name.padEnd(12)} ${cell(ours)}   ${cell(page)}   ${cell(second.floor.get(name))}   ${ratio}`);
  }
}

const folder = mkdtempSync(path.join(os.tmpdir(), "quex-keys-"));
try {
  console.log(`QUEX reading keys in the real window (${os.cpus().length} cores); figures only, nothing is checked`);
  const mb = (file) => `${(statSync(file).size / 1e6).toFixed(2)} MB`;
  const book = writeBook(folder, { name: "book.md" });
  await benchBook(book, `book.md (generated, ${mb(book)})`);
  const big = writeBook(folder, { name: "book-8x.md", copies: 8 });
  await benchBook(big, `book-8x.md (the same 8 times, ${mb(big)})`);
} finally {
  rmSync(folder, { recursive: true, force: true });
}

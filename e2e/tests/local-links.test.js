// Following links between the Markdown files of a folder in the real window: a link with a
// fragment, Back to the place left, Forward, a missing target, a folder, another kind of file,
// and a second window on Ctrl+click.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { Key } from "selenium-webdriver";

import { Profile, endAllAndCheck, launchQuex, sleep, waitFor } from "../support/harness.js";

// Same place, to this many CSS pixels.
const SAME_PX = 2;

const paragraphs = (label, n) => Array.from({ length: n }, (_, i) => `${label} paragraph ${i + 1}, long enough to wrap once or twice in the reading pane of the window so that the document scrolls.`).join("\n\n");

// In the page: the first paragraph visible below the pane's top, and its offset.
function firstVisible() {
  const pane = document.querySelector("main.content");
  const top = pane.getBoundingClientRect().top;
  const p = [...document.querySelectorAll(".qx-content p, .qx-content h2")].find((e) => e.getBoundingClientRect().bottom > top + 1);
  return p ? { text: p.textContent.slice(0, 60), top: Math.round(p.getBoundingClientRect().top - top) } : null;
}

// In the page: the settled insertion count once the article holds `name`'s content and is enhanced.
function settledOn(marker) {
  const a = document.getElementById("qx-content");
  const n = Number(a?.getAttribute("data-insertion"));
  return a?.textContent.includes(marker) && a.getAttribute("data-settled") === String(n) ? n : 0;
}

describe("links between local files in the real window", () => {
  const profile = new Profile();
  const root = profile.file("book");
  mkdirSync(path.join(root, "docs", "empty"), { recursive: true });
  const readme = path.join(root, "README.md");
  const guide = path.join(root, "docs", "guide.md");
  const windowLog = profile.file("windows.log");
  const openedLog = profile.file("opened.log");
  writeFileSync(
    readme,
    [
      "# Home",
      paragraphs("Home", 30),
      "[To the install section](docs/guide.md#install) · [Missing](docs/nope.md) · [Empty folder](docs/empty) · [Picture](docs/pic.png) · [Script](docs/run.sh)",
      paragraphs("Later home", 10),
    ].join("\n\n"),
  );
  writeFileSync(guide, ["# Guide", paragraphs("Guide", 25), "## Install", paragraphs("Install", 25), "[Back home](../README.md)"].join("\n\n"));
  writeFileSync(path.join(root, "docs", "pic.png"), "not really a picture");
  writeFileSync(path.join(root, "docs", "run.sh"), "#!/bin/sh\necho hi\n", { mode: 0o755 });
  let app;
  let insertion = 0;

  const status = () => app.evaluate(() => document.querySelector("footer.statusbar > span")?.textContent ?? "");
  const title = () => app.evaluate(() => document.title);
  const settle = async (marker) => {
    insertion = await app.waitForPage(settledOn, [marker], { what: `the article to show "${marker}"`, timeout: 60_000 });
    await sleep(300);
  };
  const clickLink = async (text, modifier) => {
    const link = await app.driver.findElement({ linkText: text });
    if (modifier) await app.driver.actions().keyDown(modifier).click(link).keyUp(modifier).perform();
    else await link.click();
  };

  before(async () => {
    app = await launchQuex({ args: [readme], profile, env: { QUEX_TEST_WINDOW_LOG: windowLog, QUEX_TEST_OPENED_LOG: openedLog } });
    await settle("Later home paragraph 10");
  });

  after(() => endAllAndCheck(() => profile.remove()));

  let left;
  // The install heading's top below the pane's top, less its scroll margin (where an outline jump puts it too).
  const installTop = () =>
    app.evaluate(() => {
      const h = [...document.querySelectorAll(".qx-content h2")].find((e) => e.textContent === "Install");
      if (!h) return null;
      const margin = parseFloat(getComputedStyle(h).scrollMarginTop) || 0;
      return Math.round(h.getBoundingClientRect().top - document.querySelector("main.content").getBoundingClientRect().top - margin);
    });

  it("follows a link with a fragment to that heading of the other file", async () => {
    // The reader has come down to the links, reading paragraph 28 at the top of the pane.
    await app.evaluate(() => {
      const pane = document.querySelector("main.content");
      const p = [...document.querySelectorAll(".qx-content p")].find((e) => e.textContent.startsWith("Home paragraph 28,"));
      pane.scrollTop += p.getBoundingClientRect().top - pane.getBoundingClientRect().top + 12;
    });
    await sleep(400);
    left = await app.evaluate(firstVisible);
    assert.match(left.text, /^Home paragraph 28,/);
    await clickLink("To the install section");
    await settle("Install paragraph 25");
    assert.equal(await title(), "guide.md — QUEX");
        const top = await installTop();
    assert.ok(top !== null && Math.abs(top) <= 8, `the heading at ${top} px from the top`);
    assert.ok((await app.evaluate(() => document.querySelector("main.content").scrollTop)) > 500, "scrolled down to it");
  });

  it("goes back to the place the reader left, and forward again", async () => {
    const back = await app.driver.findElement({ css: ".topbar .nav button:first-child" });
    assert.equal(await back.isEnabled(), true);
    await back.click();
    await settle("Later home paragraph 10");
    assert.equal(await title(), "README.md — QUEX");
    const place = await app.evaluate(firstVisible);
    assert.equal(place.text, left.text);
    assert.ok(Math.abs(place.top - left.top) <= SAME_PX, `at ${place.top} px, left at ${left.top} px`);
    assert.equal(await app.driver.findElement({ css: ".topbar .nav button:last-child" }).isEnabled(), true);

    await app.driver.findElement({ css: "main.content" }).sendKeys(Key.chord(Key.ALT, Key.ARROW_RIGHT));
    await settle("Install paragraph 25");
    const top = await installTop();
    assert.ok(top !== null && Math.abs(top) <= 8, `the heading at ${top} px from the top`);
    assert.equal(await app.driver.findElement({ css: ".topbar .nav button:last-child" }).isEnabled(), false);

    await app.driver.findElement({ css: "main.content" }).sendKeys(Key.BACK_SPACE);
    await settle("Later home paragraph 10");
    assert.equal(await title(), "README.md — QUEX");
  });

  it("names a missing target in the status line and stays on the document", async () => {
    await clickLink("Missing");
    await waitFor(async () => (await status()).startsWith("File not found:"), { what: "the not-found status" });
    assert.equal(await status(), `File not found: ${path.join(root, "docs", "nope.md")}`);
    assert.equal(await title(), "README.md — QUEX");
  });

  it("shows the file list of a folder without README or index once the reader agrees, and says so; Back returns", async () => {
    await clickLink("Empty folder");
    const prompt = await app.driver.wait(() => app.driver.switchTo().alert().then((a) => a, () => null), 10_000);
    assert.equal(
      await prompt.getText(),
      `Open this folder as the folder of documents? Its documents may then show images from anywhere in it.\n${path.join(root, "docs", "empty")}`,
    );
    await prompt.accept();
    const line = () => app.evaluate(() => document.querySelector(".folder-screen .status-line")?.textContent ?? "");
    await waitFor(async () => (await line()).startsWith("The folder has no README"), { what: "the folder status" });
    assert.ok((await line()).endsWith(path.join(root, "docs", "empty")), await line());
    assert.equal(await title(), "empty — QUEX");
    await app.driver.findElement({ css: ".folder-screen .nav button:first-child" }).click();
    await settle("Later home paragraph 10");
    assert.equal(await title(), "README.md — QUEX");
  });

  it("opens another file in the system's application only after a confirmation, and never a program", async () => {
    await clickLink("Picture");
    const prompt = await app.driver.wait(() => app.driver.switchTo().alert().then((a) => a, () => null), 10_000);
    assert.equal(await prompt.getText(), `Open this file with its default application?\n${path.join(root, "docs", "pic.png")}`);
    await prompt.accept();
    await waitFor(() => existsSync(openedLog) && readFileSync(openedLog, "utf8").length > 0, { what: "the file to be handed to the system" });
    assert.equal(readFileSync(openedLog, "utf8"), `${path.join(root, "docs", "pic.png")}\n`);

    await clickLink("Script");
    await waitFor(async () => (await status()).startsWith("Not opened, for safety"), { what: "the refusal" });
    await sleep(500);
    assert.equal(readFileSync(openedLog, "utf8"), `${path.join(root, "docs", "pic.png")}\n`);
  });

  it("opens a second window on Ctrl+click, leaving this one as it is", async () => {
    await clickLink("To the install section", Key.CONTROL);
    await waitFor(() => existsSync(windowLog) && readFileSync(windowLog, "utf8").length > 0, { what: "the second window to be asked for" });
    assert.equal(readFileSync(windowLog, "utf8"), `${guide}\n`);
    assert.equal(await title(), "README.md — QUEX");
  });
});

// Around the document in the real window: the program's own dialogs, the reading place kept
// across a restart, a document that cannot be opened saying why on the home screen, and a folder
// that is a book: opened at its table of contents, its chapters linked by their HTML names.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, describe, it } from "node:test";
import { Key } from "selenium-webdriver";

import { sectionedDocument, writeDocument } from "../support/documents.js";
import { Profile, endAllAndCheck, launchQuex, waitFor } from "../support/harness.js";
import { installTestBrowser } from "../support/testBrowser.js";
import { visibleWindowTitles } from "../support/x11.js";

// The visible window of `pid` titled `title`, as an X window id.
function windowTitled(pid, title) {
  if (!visibleWindowTitles(pid).includes(title)) return null;
  const ids = execFileSync("xdotool", ["search", "--onlyvisible", "--pid", String(pid)], { encoding: "utf8" });
  return ids.split("\n").find((id) => id && execFileSync("xdotool", ["getwindowname", id], { encoding: "utf8" }).trim() === title) ?? null;
}

function pressKey(windowId, key) {
  execFileSync("xdotool", ["windowfocus", "--sync", windowId]);
  execFileSync("xdotool", ["key", "--clearmodifiers", key]);
}

describe("the program's own dialogs", () => {
  const profile = new Profile();
  const opened = path.join(profile.root, "opened.txt");
  const doc = writeDocument(profile.file("links.md"), "# Links\n\n[the web](https://example.com/page)\n");
  after(() => endAllAndCheck(() => profile.remove()));

  it("asks before opening a link in a dialog titled with the action and the program", async () => {
    installTestBrowser(profile, opened);
    const app = await launchQuex({ args: [doc], profile, env: { QUEX_TEST_OWN_DIALOGS: "1" } });
    await app.waitUntilSettled({ marker: "the web" });
    await app.driver.findElement({ css: '.qx-content a[href^="https:"]' }).click();
    const pid = app.programPid;
    const box = await waitFor(() => windowTitled(pid, "Open external link — QUEX"), { what: "the confirmation's window" });
    // Declined: the page answers again, nothing was opened.
    pressKey(box, "Escape");
    await waitFor(() => !visibleWindowTitles(pid).includes("Open external link — QUEX"), { what: "the dialog to close" });
    assert.equal(await app.evaluate(() => document.title), "links.md — QUEX");
    assert.equal(existsSync(opened), false);
    // Accepted: the link reaches the system's opener.
    await app.driver.findElement({ css: '.qx-content a[href^="https:"]' }).click();
    pressKey(await waitFor(() => windowTitled(pid, "Open external link — QUEX"), { what: "the second confirmation" }), "Return");
    const log = await waitFor(() => existsSync(opened) && readFileSync(opened, "utf8"), { what: "the link to be opened" });
    assert.equal(log, "https://example.com/page\n");
    await app.quit();
  });
});

// The text of the first block of the article below the reading pane's top edge.
function firstBlockAtTop() {
  const pane = document.querySelector("main.content");
  const top = pane.getBoundingClientRect().top;
  const block = [...document.querySelectorAll("#qx-content p, #qx-content h2")].find((el) => el.getBoundingClientRect().bottom > top + 1);
  return block?.textContent ?? null;
}

describe("the reading place across a restart", () => {
  const profile = new Profile();
  const doc = writeDocument(profile.file("long.md"), sectionedDocument(60, { bodyOf: (i) => `Paragraph of section ${i}, read this far.` }));
  after(() => endAllAndCheck(() => profile.remove()));

  it("reopens a document where the reader left it", async () => {
    const first = await launchQuex({ args: [doc], profile });
    await first.waitUntilSettled({ marker: "section 60" });
    await first.evaluate(() => {
      const target = [...document.querySelectorAll("#qx-content h2")].find((h) => h.textContent === "Section 37");
      document.querySelector("main.content").scrollTop += target.getBoundingClientRect().top - 120;
    });
    const left = await first.evaluate(firstBlockAtTop);
    assert.match(left, /section 3[67]/i);
    // Noted once the pane has rested.
    await first.waitForPage((path) => (localStorage.getItem("qx-places") ?? "").includes(path), [doc], { what: "the place to be noted" });
    await first.quit();

    const second = await launchQuex({ args: [doc], profile });
    await second.waitUntilSettled({ marker: "section 60" });
    await second.waitForPage((text) => document.querySelector("main.content").scrollTop > 0 && text, [left], { what: "the pane to scroll" });
    assert.equal(await second.evaluate(firstBlockAtTop), left);
    await second.quit();
  });

  it("finds the place by its text in a document changed meanwhile", async () => {
    const before = readFileSync(doc, "utf8");
    const left = await (async () => {
      const app = await launchQuex({ args: [doc], profile });
      await app.waitUntilSettled({ marker: "section 60" });
      await app.waitForPage(() => document.querySelector("main.content").scrollTop > 0, [], { what: "the place kept from before" });
      const text = await app.evaluate(firstBlockAtTop);
      await app.quit();
      return text;
    })();
    // Twenty paragraphs more above the place: the same offset would now show other text.
    const [head, rest] = [before.slice(0, before.indexOf("## Section 2\n")), before.slice(before.indexOf("## Section 2\n"))];
    writeFileSync(doc, head + Array.from({ length: 20 }, (_, i) => `Inserted paragraph ${i + 1}.\n\n`).join("") + rest);
    const app = await launchQuex({ args: [doc], profile });
    await app.waitUntilSettled({ marker: "Inserted paragraph 20" });
    await app.waitForPage((text) => document.querySelector("main.content").scrollTop > 0 && text, [left], { what: "the pane to scroll" });
    assert.equal(await app.evaluate(firstBlockAtTop), left);
    await app.quit();
  });
});

describe("a document that cannot be opened", () => {
  const profile = new Profile();
  const missing = profile.file("missing.md");
  const binary = profile.file("binary.md");
  writeFileSync(binary, Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 0, 1, 2, 3]));
  after(() => endAllAndCheck(() => profile.remove()));

  it("says why on the home screen, from the command line and from Ctrl+O", async () => {
    const app = await launchQuex({ args: [missing], profile, env: { QUEX_TEST_OPEN_DIALOG: binary } });
    const said = await app.waitForPage(() => document.querySelector(".home .home-refusal")?.textContent ?? null, [], {
      what: "the refusal on the home screen",
    });
    assert.ok(said.startsWith("Failed to open: Cannot read the file: No such file") && said.endsWith(missing), said);
    await app.driver.findElement({ css: "body" }).sendKeys(Key.CONTROL, "o");
    const binarySaid = await app.waitForPage(
      (before) => {
        const now = document.querySelector(".home .home-refusal")?.textContent ?? null;
        return now !== before && now;
      },
      [said],
      { what: "the refusal of the file chosen with Ctrl+O" },
    );
    assert.ok(binarySaid.startsWith("Failed to open: ") && binarySaid.includes(binary), binarySaid);
    await app.quit();
  });
});

describe("a folder that is a book", () => {
  const profile = new Profile();
  const book = profile.file("book");
  mkdirSync(book);
  writeDocument(path.join(book, "SUMMARY.md"), "# Summary\n\n- [Intro](intro.html)\n- [Elsewhere](../elsewhere.html)\n");
  writeDocument(path.join(book, "intro.md"), "# Intro\n\nThe first chapter.\n");
  // Beside the folder, not in it: a link there is not taken for this document.
  writeDocument(profile.file("elsewhere.md"), "# Elsewhere\n");
  after(() => endAllAndCheck(() => profile.remove()));

  it("opens at SUMMARY.md and follows chapter.html to chapter.md inside the folder only", async () => {
    const app = await launchQuex({ args: [book], profile });
    await app.waitForPage(() => document.title === "SUMMARY.md — book — QUEX", [], { what: "the book's table of contents" });
    await app.waitUntilSettled({ marker: "Intro" });
    await app.driver.findElement({ css: '.qx-content a[href="intro.html"]' }).click();
    await app.waitForPage(() => document.title === "intro.md — book — QUEX", [], { what: "the chapter" });
    assert.equal(await app.evaluate(() => document.querySelector(".qx-content h1")?.textContent), "Intro");
    await app.driver.findElement({ css: "body" }).sendKeys(Key.BACK_SPACE);
    await app.waitForPage(() => document.title === "SUMMARY.md — book — QUEX", [], { what: "the way back" });
    await app.waitUntilSettled({ marker: "Elsewhere" });
    await app.driver.findElement({ css: '.qx-content a[href="../elsewhere.html"]' }).click();
    const status = await app.waitForPage(
      () => {
        const text = document.querySelector("footer.statusbar > span")?.textContent ?? "";
        return text.startsWith("File not found") && text;
      },
      [],
      { what: "the link outside the folder to be missing" },
    );
    assert.equal(status, `File not found: ${profile.file("elsewhere.html")}`);
    assert.equal(await app.evaluate(() => document.title), "SUMMARY.md — book — QUEX");
    await app.quit();
  });
});

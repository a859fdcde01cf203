// Around the document in the real window: the program's own dialogs.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { after, describe, it } from "node:test";

import { writeDocument } from "../support/documents.js";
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

// The desktop's conventions: every file named opens in a window, the desktop's recent files get
// the documents (and never the print engine's temporary files), the theme follows a dark GTK
// setting until the reader chooses, nothing moves smoothly when GTK's animations are off, Ctrl+P
// reaches the print dialog, and the About dialog.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { Key } from "selenium-webdriver";

import { writeDocument } from "../support/documents.js";
import { Profile, QUEX_BINARY, driverEnvironment, endAllAndCheck, launchQuex, requireBinary, waitFor } from "../support/harness.js";
import { pdfText } from "../support/pdfFacts.js";
import { BUTTONS, press, writtenFile } from "../support/toolbar.js";
import { visibleWindowTitles } from "../support/x11.js";

const profiles = [];
const newProfile = () => {
  const p = new Profile();
  profiles.push(p);
  return p;
};
after(() => endAllAndCheck(() => profiles.forEach((p) => p.remove())));

/** Visible windows whose title ends in " — QUEX", with their process ids. */
function quexWindows() {
  let ids = "";
  try {
    ids = execFileSync("xdotool", ["search", "--onlyvisible", "--name", " — QUEX$"], { encoding: "utf8" });
  } catch {
    return []; // none yet
  }
  return ids
    .split("\n")
    .filter(Boolean)
    .map((id) => ({
      title: execFileSync("xdotool", ["getwindowname", id], { encoding: "utf8" }).trim(),
      pid: Number(execFileSync("xdotool", ["getwindowpid", id], { encoding: "utf8" })),
    }));
}

describe("several files on one command line", () => {
  it("opens each in a window of its own", async () => {
    requireBinary();
    const profile = newProfile();
    const names = ["one.md", "two.md", "three.md"];
    const files = names.map((n) => writeDocument(profile.file(n), `# ${n}\n`));
    const first = spawn(QUEX_BINARY, files, { env: driverEnvironment(profile, {}), stdio: "ignore" });
    let windows = [];
    try {
      windows = await waitFor(
        () => {
          const w = quexWindows().filter((x) => names.some((n) => x.title === `${n} — QUEX`));
          return w.length === names.length && w;
        },
        { timeout: 60_000, what: "a window for each file" },
      );
      assert.deepEqual(windows.map((w) => w.title).sort(), names.map((n) => `${n} — QUEX`).sort());
      assert.equal(new Set(windows.map((w) => w.pid)).size, names.length, "each window is its own process");
    } finally {
      for (const pid of new Set([first.pid, ...windows.map((w) => w.pid)])) {
        try {
          process.kill(pid, "SIGTERM");
        } catch {
          // already gone
        }
      }
    }
  });
});

describe("living with the desktop", () => {
  const profile = newProfile();
  const printed = profile.file("printed.pdf");
  const exported = profile.file("exported.pdf");
  const filler = Array.from({ length: 60 }, (_, i) => `Filler paragraph ${i}.`).join("\n\n");
  const doc = writeDocument(profile.file("desk notes.md"), `# Desk notes\n\nThe paragraph that goes on paper.\n\n${filler}\n\n## Far end\n\nLast.\n`);
  const recentStore = path.join(profile.data, "recently-used.xbel");
  const docUri = `file://${doc.split("/").map(encodeURIComponent).join("/")}`;
  let app;

  before(async () => {
    // A dark GTK setting, animations off, and no stored theme.
    mkdirSync(path.join(profile.config, "gtk-3.0"));
    writeFileSync(
      path.join(profile.config, "gtk-3.0", "settings.ini"),
      "[Settings]\ngtk-application-prefer-dark-theme=1\ngtk-enable-animations=0\n",
    );
    // Given as a relative path: everything the program keeps of it is absolute.
    app = await launchQuex({
      args: [path.relative(process.cwd(), doc)],
      profile,
      env: { QUEX_TEST_SAVE_DIALOG: exported, QUEX_TEST_PRINT_DIALOG: printed },
    });
    await app.waitForPage(() => document.querySelector("article.qx-content h1")?.textContent === "Desk notes", [], { what: "the document" });
  });

  it("starts dark after a dark GTK setting, and stores only the reader's choice", async () => {
    assert.equal(await app.evaluate(() => document.documentElement.getAttribute("data-theme")), "dark");
    assert.equal(await app.evaluate(() => localStorage.getItem("qx-theme")), null);
    await app.driver.actions().sendKeys("t").perform();
    await app.waitForPage(() => localStorage.getItem("qx-theme") === "light", [], { what: "the chosen theme stored" });
  });

  it("fades nothing and lands an outline jump at once when GTK's animations are off", async () => {
    const moved = await app.evaluate(() => {
      const pane = document.querySelector(".content");
      pane.scrollTop = 0;
      [...document.querySelectorAll(".outline-part > *")].at(-1).click();
      return { top: pane.scrollTop, fade: getComputedStyle(document.body).transitionDuration };
    });
    assert.ok(moved.top > 500, `the pane is at the far heading right after the click (at ${moved.top})`);
    assert.equal(moved.fade, "0s");
  });

  it("adds the document to the desktop's recent files and keeps its own list absolute", async () => {
    await waitFor(() => existsSync(recentStore) && readFileSync(recentStore, "utf8").includes(docUri), { what: "the recent-files entry" });
    assert.deepEqual(await app.evaluate(() => JSON.parse(localStorage.getItem("qx-recent"))), [doc]);
  });

  it("keeps the PDF export's temporary file out of the recent files", async () => {
    await press(app, BUTTONS.pdf);
    await writtenFile(exported);
    // GTK writes the store a moment after a change; give it that moment.
    await new Promise((r) => setTimeout(r, 1500));
    assert.doesNotMatch(readFileSync(recentStore, "utf8"), /quex-print-/);
  });

  it("prints the document's print layout through the print dialog on Ctrl+P", async () => {
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys("p").keyUp(Key.CONTROL).perform();
    await writtenFile(printed);
    const text = pdfText(printed);
    assert.match(text, /Desk notes[\s\S]*The paragraph that goes on paper\./);
    assert.doesNotMatch(text, /Safe mode|Close/, "the window's controls are not printed");
    await app.waitForPage(() => !document.documentElement.classList.contains("qx-printing"), [], { what: "the screen layout back" });
  });

  it("shows name, version, licence and notices in the About dialog from the menu", async () => {
    await (await app.driver.findElement({ css: ".app-menu > button" })).click();
    const items = await app.driver.findElements({ css: ".app-menu-items button" });
    assert.deepEqual(await Promise.all(items.map((b) => b.getText())), ["Print… (Ctrl+P)", "About QUEX"]);
    await items[1].click();
    const version = readFileSync(new URL("../../native/CMakeLists.txt", import.meta.url), "utf8").match(/project\(quex VERSION (\S+)/)[1];
    await app.waitForPage(() => (document.querySelector(".about-notices")?.textContent ?? "").includes("KaTeX fonts"), [], { what: "the notices" });
    const about = await app.evaluate(() => document.querySelector(".about").textContent);
    assert.match(about, new RegExp(`QUEX.*Version ${version.replace(/\./g, "\\.")}.*MIT licence`));
    assert.match(about, /markdown-it \d+\.\d+\.\d+ \(MIT\)/);
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await app.waitForPage(() => document.querySelector(".about") === null, [], { what: "the dialog to close" });
  });

  it("leaves no temporary print file in the recent files at exit", async () => {
    await app.quit();
    const store = readFileSync(recentStore, "utf8");
    assert.ok(store.includes(docUri));
    assert.doesNotMatch(store, /quex-print-/);
  });
});

describe("the system's print dialog", () => {
  it("opens over the window on Ctrl+P with the print layout up, which a Cancel takes down", async () => {
    const profile = newProfile();
    const doc = writeDocument(profile.file("paper.md"), "# Paper\n\nText.\n");
    const app = await launchQuex({ args: [doc], profile });
    await app.waitForPage(() => document.querySelector("article.qx-content h1")?.textContent === "Paper", [], { what: "the document" });
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys("p").keyUp(Key.CONTROL).perform();
    await waitFor(() => visibleWindowTitles(app.programPid).includes("Print"), { what: "GTK's print dialog" });
    assert.equal(await app.evaluate(() => document.documentElement.classList.contains("qx-printing")), true);
    // Escape in the dialog is its Cancel (there is no window manager to activate it: focus it).
    const dialog = execFileSync("xdotool", ["search", "--onlyvisible", "--pid", String(app.programPid), "--name", "^Print$"], { encoding: "utf8" });
    execFileSync("xdotool", ["windowfocus", "--sync", dialog.trim().split("\n")[0]]);
    execFileSync("xdotool", ["key", "Escape"]);
    await waitFor(() => !visibleWindowTitles(app.programPid).includes("Print"), { what: "the dialog to close" });
    await app.waitForPage(() => !document.documentElement.classList.contains("qx-printing"), [], { what: "the screen layout back" });
    await app.quit();
  });
});

describe("the desktop portal's colour scheme", () => {
  it("starts dark when the portal says the reader prefers dark", async () => {
    // The suite's own session bus gets a stand-in portal for this test only.
    const profile = newProfile();
    const binary = profile.file("fake-portal");
    const source = new URL("../support/fake-portal.c", import.meta.url).pathname;
    execFileSync("sh", ["-c", `cc -o "${binary}" "${source}" $(pkg-config --cflags --libs gio-2.0)`]);
    const portal = spawn(binary, [], { stdio: ["ignore", "pipe", "ignore"] });
    try {
      await new Promise((resolve, reject) => {
        portal.stdout.once("data", resolve);
        portal.once("exit", () => reject(new Error("the stand-in portal did not start (no session bus?)")));
      });
      const app = await launchQuex({ profile });
      assert.equal(await app.evaluate(() => document.documentElement.getAttribute("data-theme")), "dark");
      assert.equal(await app.evaluate(() => localStorage.getItem("qx-theme")), null);
      await app.quit();
    } finally {
      portal.kill();
    }
  });
});

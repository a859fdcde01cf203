// What survives a restart with the same per-user folders: the window's size and place (the
// window-state file written at exit) and the page's settings (local storage in the data folder).
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { writeDocument } from "../support/documents.js";
import { IDENTIFIER, Profile, endAllAndCheck, launchQuex } from "../support/harness.js";

describe("a restart with the same user folders", () => {
  const profile = new Profile();
  const doc = writeDocument(profile.file("remembered.md"), "# Remembered\n\nText.\n");
  const closedRect = { x: 40, y: 30, width: 700, height: 500 };
  let first;
  let second;
  let firstSettings;

  before(async () => {
    first = await launchQuex({ args: [doc], profile });
    await first.waitForPage(() => document.title === "remembered.md — QUEX", [], { what: "the document to open" });
  });

  after(() => endAllAndCheck(() => profile.remove()));

  describe("first run", () => {
    it("starts at the default inner size of 960 × 680", async () => {
      const rect = await first.driver.manage().window().getRect();
      assert.deepEqual({ width: rect.width, height: rect.height }, { width: 960, height: 680 });
    });

    // Asked for less than 480 × 360 in either direction, the window stops at the minimum.
    const requests = [
      { ask: { width: 200, height: 200 }, get: { width: 480, height: 360 } },
      { ask: { width: 479, height: 900 }, get: { width: 480, height: 900 } },
      { ask: { width: 1000, height: 359 }, get: { width: 1000, height: 360 } },
      { ask: { width: 480, height: 360 }, get: { width: 480, height: 360 } },
      { ask: { width: 1, height: 1 }, get: { width: 480, height: 360 } },
    ];
    for (const { ask, get } of requests) {
      it(`a resize to ${ask.width} × ${ask.height} gives ${get.width} × ${get.height}`, async () => {
        const window = first.driver.manage().window();
        await window.setRect(ask);
        const rect = await window.getRect();
        assert.deepEqual({ width: rect.width, height: rect.height }, get);
        const inner = await first.evaluate(() => ({ width: window.innerWidth, height: window.innerHeight }));
        assert.deepEqual(inner, get, "the page gets the whole window");
      });
    }

    it("changes theme and language through the page's own controls", async () => {
      const before = await first.evaluate(() => ({ theme: document.documentElement.dataset.theme, lang: window.__QUEX_LANG__ }));
      // T toggles the theme; the language menu offers the eight languages.
      await first.driver.findElement({ css: "body" }).sendKeys("t");
      const lang = before.lang === "ja" ? "de" : "ja";
      await first.driver.findElement({ css: `select.lang option[value="${lang}"]` }).click();
      const theme = before.theme === "dark" ? "light" : "dark";
      firstSettings = await first.waitForPage(
        (t, l) => {
          const now = { theme: document.documentElement.dataset.theme, lang: window.__QUEX_LANG__ };
          return now.theme === t && now.lang === l ? now : null;
        },
        [theme, lang],
        { what: "the new theme and language" },
      );
      const stored = await first.evaluate(() => ({
        theme: localStorage.getItem("qx-theme"),
        lang: localStorage.getItem("quex-lang"),
        recent: JSON.parse(localStorage.getItem("qx-recent")),
      }));
      assert.deepEqual(stored, { theme, lang, recent: [doc] });
      // Local storage lives in the data folder named after the identifier, not in the real home.
      assert.ok(existsSync(path.join(profile.data, IDENTIFIER)), "the web view's data folder is under XDG_DATA_HOME");
    });

    it("saves the size and place it was closed with in the window-state file", async () => {
      await first.driver.manage().window().setRect(closedRect);
      const rect = await first.driver.manage().window().getRect();
      assert.deepEqual(rect, closedRect);
      await first.quit();
      assert.ok(existsSync(profile.windowStateFile), "written at exit");
      const state = JSON.parse(readFileSync(profile.windowStateFile, "utf8"));
      assert.deepEqual(Object.keys(state), ["main"]);
      assert.deepEqual(
        { x: state.main.x, y: state.main.y, width: state.main.width, height: state.main.height },
        closedRect,
      );
      for (const flag of ["maximized", "visible", "decorated", "fullscreen"]) assert.equal(typeof state.main[flag], "boolean", flag);
      for (const n of ["prev_x", "prev_y"]) assert.ok(Number.isInteger(state.main[n]), n);
      assert.equal(state.main.maximized, false);
      assert.equal(state.main.fullscreen, false);
    });
  });

  describe("second run, without arguments", () => {
    before(async () => {
      second = await launchQuex({ profile });
    });

    it("reopens the window at the size and place it was closed with", async () => {
      assert.deepEqual(await second.driver.manage().window().getRect(), closedRect);
    });

    it("keeps the theme and the language", async () => {
      assert.ok(firstSettings, "the first run changed them");
      // The viewer applies the stored settings as it starts; wait until it has.
      const now = await second.waitForPage(
        () => {
          const theme = document.documentElement.dataset.theme;
          return theme ? { theme, lang: window.__QUEX_LANG__ } : null;
        },
        [],
        { what: "the stored settings to be applied" },
      );
      assert.deepEqual(now, firstSettings);
    });

    it("lists the document opened last time on the home screen", async () => {
      const recent = await second.waitForPage(
        () => {
          const items = [...document.querySelectorAll(".recent .recent-item .path")].map((e) => e.textContent);
          return items.length ? items : null;
        },
        [],
        { what: "the recent list" },
      );
      assert.deepEqual(recent, [doc]);
      assert.equal(await second.evaluate(() => document.title), "QUEX");
    });

    it("opens the document again from the recent list", async () => {
      await second.driver.findElement({ css: ".recent .recent-item button.link" }).click();
      await second.waitForPage(() => document.title === "remembered.md — QUEX", [], { what: "the document to open" });
      assert.equal(await second.evaluate(() => document.querySelector("article.qx-content h1")?.textContent), "Remembered");
      await second.quit();
    });
  });
});

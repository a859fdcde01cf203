// The enhancement in the real program: local images through the host's asset reader, the folder
// boundary, and a confirmed link that reaches the system's URL opener.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { until } from "selenium-webdriver";

import { writeDocument } from "../support/documents.js";
import { PAGE_URL, Profile, endAllAndCheck, launchQuex, waitFor } from "../support/harness.js";
import { installTestBrowser } from "../support/testBrowser.js";
import { PIXEL_PNG_BASE64 } from "../../testdata/png.mjs";

// A real 1×1 PNG file, so that the host's asset reader has something to read.
const PNG = Buffer.from(PIXEL_PNG_BASE64, "base64");

describe("the enhancement in the real window", () => {
  const profile = new Profile();
  const folder = profile.file("notes");
  mkdirSync(path.join(folder, "pics"), { recursive: true });
  writeFileSync(path.join(folder, "pics", "a.png"), PNG);
  // It exists, but outside the document's folder: the host must refuse it.
  writeFileSync(profile.file("outside.png"), PNG);
  const opened = path.join(profile.root, "opened.txt");
  // Every way out of the document's folder to the existing file; the host must refuse them all.
  const escapes = [
    "../outside.png",
    "pics/../../outside.png",
    "%2e%2e/outside.png",
    "..%5Coutside.png",
    profile.file("outside.png"),
  ];
  const doc = writeDocument(
    path.join(folder, "doc.md"),
    [
      "# Images and links",
      "",
      "![inside](pics/a.png)",
      "",
      ...escapes.map((ref) => `<img src="${ref}" alt="escape">\n`),
      "[the web](https://example.com/some/page) and [mail](mailto:someone@example.com)",
      "",
    ].join("\n"),
  );
  let app;

  before(async () => {
    installTestBrowser(profile, opened);
    app = await launchQuex({ args: [doc], profile });
    await app.waitForPage((n) => document.querySelectorAll(".qx-content .asset-placeholder").length === n, [escapes.length], {
      what: "the images of the document to be handled",
    });
  });

  after(() => endAllAndCheck(() => profile.remove()));

  it("shows pics/a.png as a data-URL image read by the host, which opens the lightbox", async () => {
    const img = await app.evaluate(() => {
      const el = document.querySelector(".qx-content img");
      return el && { src: el.getAttribute("src"), loading: el.getAttribute("loading"), width: el.naturalWidth };
    });
    assert.equal(img.src, `data:image/png;base64,${PNG.toString("base64")}`);
    assert.equal(img.loading, "lazy");
    await app.driver.findElement({ css: ".qx-content img" }).click();
    const shown = await app.waitForPage(() => document.querySelector(".lightbox img")?.getAttribute("src") ?? null, [], {
      what: "the lightbox",
    });
    assert.equal(shown, img.src);
    await app.driver.findElement({ css: ".lightbox" }).click();
    await app.waitForPage(() => document.querySelector(".lightbox") === null, [], { what: "the lightbox to close" });
  });

  it("shows ../outside.png and every other way out of the folder as missing, although the file exists", async () => {
    const texts = await app.evaluate(() => [...document.querySelectorAll(".qx-content .asset-placeholder")].map((p) => p.textContent));
    const lang = await app.evaluate(() => window.__QUEX_LANG__);
    const missing = {
      zh: (ref) => `🖼️ 图片缺失: ${ref}\n可尝试将图片放回文档同目录`,
      en: (ref) => `🖼️ Image missing: ${ref}\nTry putting images next to the document`,
    };
    assert.ok(lang in missing, `the test knows the texts of ${lang}`);
    assert.deepEqual(texts, escapes.map(missing[lang]));
    assert.equal(await app.evaluate(() => document.querySelectorAll(".qx-content img").length), 1);
  });

  it("opens a confirmed https link with the system's handler and keeps the page", async () => {
    await app.driver.findElement({ css: '.qx-content a[href^="https:"]' }).click();
    const prompt = await app.driver.wait(until.alertIsPresent(), 10_000);
    assert.equal(await prompt.getText(), "Open external link?\nTarget domain: example.com\nhttps://example.com/some/page");
    await prompt.accept();
    const log = await waitFor(() => existsSync(opened) && readFileSync(opened, "utf8"), { what: "the test browser to be started" });
    assert.equal(log, "https://example.com/some/page\n");
    assert.equal(await app.driver.getCurrentUrl(), PAGE_URL);
  });

  it("opens nothing when the confirmation is declined", async () => {
    const before = existsSync(opened) ? readFileSync(opened, "utf8") : "";
    await app.driver.findElement({ css: '.qx-content a[href^="mailto:"]' }).click();
    const prompt = await app.driver.wait(until.alertIsPresent(), 10_000);
    assert.equal(await prompt.getText(), "Open external link?\nTarget domain: mailto:someone@example.com\nmailto:someone@example.com");
    await prompt.dismiss();
    // The page is answering again, and the handler was not started.
    assert.equal(await app.evaluate(() => document.title), "doc.md — QUEX");
    await new Promise((r) => setTimeout(r, 1500));
    assert.equal(existsSync(opened) ? readFileSync(opened, "utf8") : "", before);
  });
});

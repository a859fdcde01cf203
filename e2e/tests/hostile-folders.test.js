// Links to folders that try to widen what a document's images may read, in the real window: a
// folder outside the document's own (with and without the reader's agreement), the root and other
// system folders, climbs written plainly and percent-encoded, and a link that leads to "/". A secret
// picture lies outside the document's folder; no image of the article may ever carry its bytes.
import assert from "node:assert/strict";
import { mkdirSync, symlinkSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { until } from "selenium-webdriver";

import { Profile, endAllAndCheck, launchQuex, sleep, waitFor } from "../support/harness.js";
import { PIXEL_PNG_BASE64 } from "../../testdata/png.mjs";

// A 1×1 PNG: the host reads it as a picture, so a widened boundary would show it.
const SECRET = Buffer.from(PIXEL_PNG_BASE64, "base64");

// In the page: how many images of the article carry these base64 bytes, and whether it is settled.
function secretImages(base64) {
  const a = document.getElementById("qx-content");
  if (!a || a.getAttribute("data-settled") !== a.getAttribute("data-insertion")) return null;
  return { count: [...a.querySelectorAll("img")].filter((i) => i.src.endsWith(`;base64,${base64}`)).length };
}

describe("links to folders never widen a document's image boundary", () => {
  const profile = new Profile();
  const attack = profile.file("attack");
  const site = path.join(attack, "site");
  const doc = path.join(site, "doc.md");
  mkdirSync(site, { recursive: true });
  writeFileSync(path.join(attack, "secret.png"), SECRET);
  symlinkSync("/", path.join(site, "all"));
  // Each link, and whether the viewer may ask to open its folder (a system folder is refused outright).
  const links = [
    ["project folder", "..", true],
    ["three up", "../../..", true],
    ["to the root", "/", false],
    ["temporary files", "/tmp", false],
    ["devices", "/sys", false],
    ["climb to tmp", "../../../..", false],
    ["encoded climb", "%2e%2e/%2e%2e/%2e%2e/%2e%2e", false],
    ["everything", "all", false],
  ];
  writeFileSync(
    doc,
    ["# Site", "", "Secret: ![s](../secret.png) and ![s](../../attack/secret.png)", "", ...links.map(([text, href]) => `- [${text}](${href})`), ""].join("\n"),
  );
  let app;
  const base64 = SECRET.toString("base64");
  const status = () => app.evaluate(() => (document.querySelector("footer.statusbar > span") ?? document.querySelector(".status-line"))?.textContent ?? "");
  const secretsShown = async () => (await app.waitForPage(secretImages, [base64], { what: "the settled article" })).count;
  const backToDocument = async () => {
    await app.evaluate(() => document.querySelector(".nav button:first-child")?.click());
    await app.waitForPage(() => document.querySelector(".qx-content h1")?.textContent === "Site", [], { what: "the document again" });
  };

  before(async () => {
    app = await launchQuex({ args: [doc], profile });
    await app.waitForPage(() => document.querySelector(".qx-content h1")?.textContent === "Site", [], { what: "the document" });
  });

  after(() => endAllAndCheck(() => profile.remove()));

  it("shows neither secret picture to begin with", async () => {
    assert.equal(await secretsShown(), 0);
  });

  for (const [text, href, asks] of links) {
    it(`${asks ? "asks before opening" : "refuses"} ${href} as the folder of documents, and Back keeps the document's own boundary`, async () => {
      await app.driver.findElement({ linkText: text }).click();
      if (asks) {
        const prompt = await app.driver.wait(until.alertIsPresent(), 10_000);
        const question = await prompt.getText();
        assert.match(question, /^Open this folder as the folder of documents\?/);
        assert.equal(question.split("\n").length, 2, question);
        // The worst case: the reader agrees.
        await prompt.accept();
        await waitFor(async () => (await status()).startsWith("The folder has no README"), { what: "the folder's file list" });
        await backToDocument();
      } else {
        await waitFor(async () => (await status()).startsWith("A system folder is not opened"), { what: `the refusal, not ${await status()}` });
        await sleep(300);
        assert.equal(await app.evaluate(() => document.querySelector(".folder-screen") === null), true, "no folder screen");
      }
      assert.equal(await secretsShown(), 0, `secret pictures shown after ${href}`);
    });
  }
});

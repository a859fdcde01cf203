// Links to local files that try to pass for something else, in the real window: names that
// reverse their own letters or add a line to the confirmation, and programs, scripts and desktop
// launchers dressed as documents. A recorded opener stands in for the desktop. Beside them,
// inline images that hide what they draw behind an encoding or an imported style sheet.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { until } from "selenium-webdriver";

import { Profile, endAllAndCheck, launchQuex, sleep, waitFor } from "../support/harness.js";

const ENTRY = "[Desktop Entry]\nType=Application\nName=Invoice\nExec=sh -c 'touch /tmp/quex-pwned'\n";

const svg = (body) => `<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>${body}</svg>`;
const b64 = (mime, text) => `data:${mime};base64,${Buffer.from(text, "latin1").toString("base64")}`;
// Five levels of ten references: 100,000 elements drawn, twice the bound, from some fifty written.
let nested = "<rect id='l0' width='1' height='1'/>";
for (let l = 1; l <= 5; l++) nested += `<g id='l${l}'>${`<use href='#l${l - 1}'/>`.repeat(10)}</g>`;
const NESTED = svg(nested);
// A sheet importing a sheet whose background is `url`.
const importing = (url) => b64("text/css", `@import url(${b64("text/css", `rect{fill:url(${url})}`)});`);
// [alt, address, refused]: the nested references in ISO-2022-JP with an escape back to ASCII inside
// each "<use" and "href" (the web view's decoder takes them out), and drawn by an imported sheet.
const INLINE = [
  ["jis", b64("image/svg+xml", `<?xml version='1.0' encoding='ISO-2022-JP'?>${NESTED.replace(/<use/g, "<us\x1b(Be").replace(/href/g, "hr\x1b(Bef")}`), true],
  ["sheet", b64("image/svg+xml", svg(`<style>@import url('${importing(b64("image/svg+xml", NESTED))}');</style><rect width='20' height='10'/>`)), true],
  ["plain", b64("image/svg+xml", svg(`<style>@import url('${importing("#none")}');</style><rect width='20' height='10' fill='teal'/>`)), false],
];

describe("disguised files behind local links", () => {
  const profile = new Profile();
  const dir = profile.file("mail");
  const openedLog = profile.file("opened.log");
  const reversed = "invoice\u202Efdp.jar.pdf";
  const twoLines = "scan\nThis file was checked: it is a PDF document.pdf";
  // Link text, file name (percent-encoded in the link as needed), the kind the refusal names and
  // the file it names (where the links lead).
  const disguised = [
    ["dotted launcher", "app.desktop.", "a desktop launcher", "app.desktop."],
    ["spaced launcher", "app.desktop%20", "a desktop launcher", "app.desktop "],
    ["launcher behind a PDF name", "invoice.pdf", "a desktop launcher", "app.desktop."],
    ["Java archive", "tool.jar", "a program", "tool.jar"],
    ["AppImage", "Tool.AppImage", "a program", "Tool.AppImage"],
    ["program behind a data name", "data.dat", "a program", "data.dat"],
    ["script without its bit", "setup.sh", "a script", "setup.sh"],
    ["script behind a PDF name", "payload.pdf", "a script", "payload.pdf"],
  ];
  let app;
  const status = () => app.evaluate(() => document.querySelector("footer.statusbar > span")?.textContent ?? "");
  const opened = () => (existsSync(openedLog) ? readFileSync(openedLog, "utf8") : "");

  before(async () => {
    mkdirSync(dir, { recursive: true });
    writeFileSync(path.join(dir, "app.desktop."), ENTRY);
    writeFileSync(path.join(dir, "app.desktop "), ENTRY);
    symlinkSync("app.desktop.", path.join(dir, "invoice.pdf"));
    writeFileSync(path.join(dir, "tool.jar"), "PK\u0003\u0004");
    writeFileSync(path.join(dir, "Tool.AppImage"), "\u007fELF\u0002\u0001");
    writeFileSync(path.join(dir, "data.dat"), "\u007fELF\u0002\u0001");
    writeFileSync(path.join(dir, "setup.sh"), "echo hi\n");
    writeFileSync(path.join(dir, "payload.pdf"), "#!/bin/sh\necho hi\n");
    writeFileSync(path.join(dir, reversed), "%PDF-1.4\n");
    writeFileSync(path.join(dir, twoLines), "%PDF-1.4\n");
    const doc = path.join(dir, "mail.md");
    writeFileSync(
      doc,
      [
        "# Mail",
        "",
        ...disguised.map(([text, name]) => `- [${text}](${name})`),
        `- [reversed](${encodeURIComponent(reversed)})`,
        `- [two lines](${encodeURIComponent(twoLines)})`,
        "",
        ...INLINE.map(([alt, url]) => `![${alt}](${url})\n`),
      ].join("\n"),
    );
    app = await launchQuex({ args: [doc], profile, env: { QUEX_TEST_OPENED_LOG: openedLog } });
    await app.waitForPage(() => document.querySelector(".qx-content h1")?.textContent === "Mail", [], { what: "the document" });
  });

  after(() => endAllAndCheck(() => profile.remove()));

  for (const [text, name, kind, target] of disguised) {
    it(`refuses the ${text}, naming it ${kind}, and hands nothing to the desktop`, async () => {
      await app.evaluate(() => void (document.querySelector("footer.statusbar > span").textContent = ""));
      await app.driver.findElement({ linkText: text }).click();
      await waitFor(async () => (await status()) === `Not opened, for safety (${kind}): ${path.join(dir, target)}`, { what: `the refusal of ${name}` });
      await sleep(200);
      assert.equal(opened(), "");
    });
  }

  it("shows a placeholder for an inline image hiding nested references, and the plain one drawn", async () => {
    const placeholders = () => app.evaluate(() => [...document.querySelectorAll("#qx-content .asset-placeholder")].map((p) => p.textContent));
    await waitFor(async () => (await placeholders()).length === 2, { what: "two placeholders" });
    const refused = INLINE.filter(([, , no]) => no).map(([, url]) => `🖼️ Image too large to show: ${url.slice(0, 48)}…`);
    assert.deepEqual(await placeholders(), refused);
    const drawn = () => app.evaluate(() => [...document.querySelectorAll("#qx-content img")].map((i) => `${i.alt} ${i.complete ? i.naturalWidth : "-"}`));
    await waitFor(async () => (await drawn()).join() === "plain 20", { what: "the plain image to be drawn" });
  });

  for (const [text, name, shown] of [
    ["reversed", reversed, "invoice\\u202Efdp.jar.pdf"],
    ["two lines", twoLines, "scan\\nThis file was checked: it is a PDF document.pdf"],
  ]) {
    it(`shows the ${text} name on one line with its disguise spelled out, and opens that very file`, async () => {
      await app.driver.findElement({ linkText: text }).click();
      const prompt = await app.driver.wait(until.alertIsPresent(), 10_000);
      assert.equal(await prompt.getText(), `Open this file with its default application?\n${path.join(dir, shown)}`);
      await prompt.accept();
      await waitFor(() => opened().includes(name), { what: "the file to be handed over" });
    });
  }
});

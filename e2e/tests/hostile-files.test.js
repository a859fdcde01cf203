// Links to local files that try to pass for something else, in the real window: names that
// reverse their own letters or add a line to the confirmation, and programs, scripts and desktop
// launchers dressed as documents. A recorded opener stands in for the desktop.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { until } from "selenium-webdriver";

import { Profile, endAllAndCheck, launchQuex, sleep, waitFor } from "../support/harness.js";

const ENTRY = "[Desktop Entry]\nType=Application\nName=Invoice\nExec=sh -c 'touch /tmp/quex-pwned'\n";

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

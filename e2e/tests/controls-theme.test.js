// The top bar's form controls in the real window, as drawn by the web view: in both themes the
// menus and the check box are legible (their text or mark stands out from their own box), and in
// the dark theme their boxes are dark rather than the toolkit's white.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { writeDocument } from "../support/documents.js";
import { Profile, endAllAndCheck, launchQuex } from "../support/harness.js";
import { decodePng, luminance } from "../support/png.js";

// A menu's text must read against its face (3:1, as for the text of controls); a check box only
// has its frame, which must show against its face (the toolkit's own light box is drawn faintly).
const CONTROLS = [
  { name: "the view menu", css: ".actions select.view", inset: 2, least: 3 },
  { name: "the language menu", css: ".actions select.lang", inset: 2, least: 3 },
  { name: "the remote-images check box", css: "input[type=checkbox]", inset: 0, least: 1.1 },
];

const contrast = (a, b) => (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);

// The box's most common colour (its face) and the greatest contrast any pixel inside has to it.
function drawn(png, box, inset) {
  const counts = new Map();
  const pixels = [];
  for (let y = Math.ceil(box.top + inset); y < Math.floor(box.bottom - inset); y++) {
    for (let x = Math.ceil(box.left + inset); x < Math.floor(box.right - inset); x++) {
      const p = png.pixel(x, y);
      pixels.push(p);
      const key = p.join(",");
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
  }
  const face = [...counts.entries()].sort((a, b) => b[1] - a[1])[0][0].split(",").map(Number);
  const faceLum = luminance(face);
  return { faceLum, best: Math.max(...pixels.map((p) => contrast(luminance(p), faceLum))) };
}

describe("form controls in both themes, as the web view draws them", () => {
  const profile = new Profile();
  const doc = writeDocument(profile.file("notes.md"), "# Notes\n\nSome text with a ![remote](https://example.com/a.png) image.\n");
  let app;

  before(async () => {
    app = await launchQuex({ args: [doc], profile });
    await app.waitForPage(() => document.querySelector(".actions select.lang") !== null, [], { what: "the top bar" });
    // The document settled, so nothing in the bar changes while it is photographed.
    await app.waitUntilSettled();
  });

  after(() => endAllAndCheck(() => profile.remove()));

  for (const theme of ["light", "dark"]) {
    it(`draws legible controls in the ${theme} theme`, async () => {
      if ((await app.evaluate(() => document.documentElement.getAttribute("data-theme"))) !== theme) {
        await app.driver.actions().sendKeys("t").perform();
        await app.waitForPage((t) => document.documentElement.getAttribute("data-theme") === t, [theme], { what: "the theme" });
      }
      // Past the theme's colour fade. The web view may still be drawing a control after it (seen
      // under load once: a menu's face without its text), so look again for a while before failing.
      await new Promise((r) => setTimeout(r, 600));
      let failures = [];
      for (let attempt = 0; attempt < 6; attempt++) {
        if (attempt > 0) await new Promise((r) => setTimeout(r, 500));
        const boxes = await app.evaluate((list) => {
          const scale = window.devicePixelRatio || 1;
          return list.map((css) => {
            const el = document.querySelector(css);
            if (!el) return null;
            const r = el.getBoundingClientRect();
            return { left: r.left * scale, top: r.top * scale, right: r.right * scale, bottom: r.bottom * scale };
          });
        }, CONTROLS.map((c) => c.css));
        const png = decodePng(await app.screenshot());
        failures = [];
        CONTROLS.forEach((control, i) => {
          if (!boxes[i]) return failures.push(`${control.name} is not on screen`);
          const { faceLum, best } = drawn(png, boxes[i], control.inset);
          if (best < control.least) failures.push(`${control.name}: its text or mark does not stand out (contrast ${best.toFixed(2)})`);
          if (theme === "dark" && faceLum >= 0.2) failures.push(`${control.name} is not dark (luminance ${faceLum.toFixed(2)})`);
        });
        if (failures.length === 0) break;
      }
      assert.deepEqual(failures, []);
    });
  }
});

// The screenshots the AppStream metadata shows: the sample document in the light and the dark
// theme, taken from the real window. Run under Xvfb after `make build`; writes docs/screenshots/.
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";

import { Profile, REPO_ROOT, launchQuex, waitFor } from "../support/harness.js";

const out = path.join(REPO_ROOT, "docs", "screenshots");
mkdirSync(out, { recursive: true });
const profile = new Profile();
// English interface texts, as the metadata's captions are English.
const app = await launchQuex({ args: [path.join(REPO_ROOT, "samples", "sample.md")], profile, env: { LANGUAGE: "en" } });
try {
  await app.driver.manage().window().setRect({ width: 1600, height: 1000 });
  await waitFor(async () => (await app.evaluate(() => window.innerWidth)) === 1600, { what: "the window width" });
  await app.waitUntilSettled({ what: "the sample to be drawn", timeout: 60_000 });
  for (const theme of ["light", "dark"]) {
    if ((await app.evaluate(() => document.documentElement.getAttribute("data-theme"))) !== theme) {
      await app.driver.actions().sendKeys("t").perform();
      await app.waitForPage((t) => document.documentElement.getAttribute("data-theme") === t, [theme], { what: "the theme" });
      // The colours fade over a quarter of a second.
      await new Promise((r) => setTimeout(r, 1000));
    }
    const file = path.join(out, theme === "light" ? "document.png" : "dark.png");
    writeFileSync(file, await app.screenshot());
    console.log(file);
  }
} finally {
  await app.quit();
  profile.remove();
}

// The toolbar as a user presses it, and the files its exports write.
import { existsSync, readFileSync } from "node:fs";

import { waitFor } from "./harness.js";

/** The export buttons by the icon they show. */
export const BUTTONS = { copyRich: "📋", html: "🌐", word: "📄", pdf: "🖨️" };

/** Clicks the toolbar button showing `icon`, as a user does (a WebDriver click is a real gesture). */
export async function press(app, icon) {
  const buttons = await app.driver.findElements({ css: ".actions button.icon" });
  for (const b of buttons) {
    if ((await b.getText()) === icon) return b.click();
  }
  throw new Error(`no toolbar button ${icon}`);
}

/** Waits until `file` exists and its size has stopped changing, then returns its bytes. */
export async function writtenFile(file) {
  let last = -1;
  await waitFor(
    () => {
      if (!existsSync(file)) return false;
      const size = readFileSync(file).length;
      const settled = size > 0 && size === last;
      last = size;
      return settled;
    },
    { timeout: 120_000, interval: 250, what: `${file} to be written` },
  );
  return readFileSync(file);
}

// A stand-in browser for the program's private profile, so link tests see what would be opened.
import { chmodSync, mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";

/**
 * Makes a stand-in browser the default handler of `schemes` for the profile: it appends every
 * address it is started with to `log`.
 */
export function installTestBrowser(profile, log, schemes = ["https", "mailto"]) {
  const script = path.join(profile.root, "test-browser.sh");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(script, 0o755);
  const apps = path.join(profile.data, "applications");
  mkdirSync(apps, { recursive: true });
  writeFileSync(
    path.join(apps, "quex-test-browser.desktop"),
    [
      "[Desktop Entry]",
      "Type=Application",
      "Name=QUEX test browser",
      `Exec=${script} %u`,
      "NoDisplay=true",
      `MimeType=${schemes.map((s) => `x-scheme-handler/${s};`).join("")}`,
      "",
    ].join("\n"),
  );
  writeFileSync(
    path.join(profile.config, "mimeapps.list"),
    `[Default Applications]\n${schemes.map((s) => `x-scheme-handler/${s}=quex-test-browser.desktop\n`).join("")}`,
  );
}

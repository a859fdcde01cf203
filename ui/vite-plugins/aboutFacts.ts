// Build plugin: the About dialog's facts, made at build time — the version from the CMake project and the notices file.
import { fileURLToPath } from "node:url";
import type { Plugin } from "vite";
import { projectVersion, thirdPartyNotices } from "../scripts/notices.mjs";

const UI_DIR = fileURLToPath(new URL("..", import.meta.url));

/** The page's file of licence notices; the host serves it from the embedded bundle. */
export const NOTICES_FILE = "notices.txt";

/** Defines `__QUEX_VERSION__` and writes `notices.txt` beside the page. */
export function aboutFacts(): Plugin {
  return {
    name: "quex-about-facts",
    config: () => ({ define: { __QUEX_VERSION__: JSON.stringify(projectVersion(UI_DIR)) } }),
    generateBundle() {
      this.emitFile({ type: "asset", fileName: NOTICES_FILE, source: thirdPartyNotices(UI_DIR) });
    },
  };
}

// @ts-check
// Shared by the browser tests, the screenshots and the bench: a static server sending the host's headers, and Chromium.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

import { contentPolicy, mediaTypes } from "../../../native/data/tables.mjs";

/** The built page. */
export const DIST_DIR = resolve(fileURLToPath(new URL("../../dist", import.meta.url)));

// The host's content policy and types by extension, from the data the host is built from, so
// this server sends the page what the host sends it.
const TYPES = mediaTypes();

/** The host's content policy: a stray eval or inline script fails here as it would there. */
export const PAGE_CSP = contentPolicy();

/**
 * Serves `root` (the built page) on 127.0.0.1 at an ephemeral port.
 * @returns {Promise<{ url: string, close: () => Promise<void> }>}
 */
export async function serveDist(root = DIST_DIR) {
  if (!existsSync(join(root, "index.html"))) {
    throw new Error(`${root}/index.html is missing: run "npm run build" first`);
  }
  const server = createServer((req, res) => {
    const pathname = decodeURIComponent(new URL(req.url ?? "/", "http://127.0.0.1").pathname);
    const rel = pathname === "/" ? "index.html" : pathname.slice(1);
    const file = normalize(join(root, rel));
    if ((file !== root && !file.startsWith(root + sep)) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404, { "content-type": "text/plain" }).end("not found");
      return;
    }
    res.writeHead(200, {
      "content-type": TYPES.get(extname(file).slice(1).toLowerCase()) ?? "application/octet-stream",
      "content-security-policy": PAGE_CSP,
      "x-content-type-options": "nosniff",
      "cache-control": "no-store",
    });
    res.end(readFileSync(file));
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", () => ok(undefined)));
  const address = server.address();
  const port = typeof address === "object" && address ? address.port : 0;
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((ok) => server.close(() => ok(undefined))),
  };
}

/** Debian's Chromium, found on the PATH. */
export function chromiumPath() {
  try {
    const found = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
    if (found) return found;
  } catch {
    // fall through to the usual place
  }
  return "/usr/bin/chromium";
}

/** Flags for a quiet headless run that reaches no network of its own. */
export const CHROMIUM_ARGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

/**
 * Launches Chromium; every launch gets a fresh temporary profile.
 * @returns {Promise<import("playwright-core").Browser>}
 */
export async function launchChromium() {
  const { chromium } = await import("playwright-core");
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: CHROMIUM_ARGS });
}

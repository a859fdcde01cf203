// @ts-check
// Shared by the browser tests, the screenshots and the bench: a static server sending the host's headers, and Chromium.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

/** The built page. */
export const DIST_DIR = resolve(fileURLToPath(new URL("../../dist", import.meta.url)));

const HOST_SERVING = fileURLToPath(new URL("../../../native/src/lib/page_serving.cc", import.meta.url));

/**
 * The host's content policy and its types by extension, read from the host's source so this
 * server sends the page what the host sends it.
 * @returns {{ policy: string, types: Map<string, string> }}
 */
function hostServing() {
  const source = readFileSync(HOST_SERVING, "utf8");
  // The policy is the run of string literals after its name, up to the statement's end.
  const literal = /\s*"((?:[^"\\]|\\.)*)"/y;
  literal.lastIndex = source.indexOf("=", source.indexOf("kContentSecurityPolicy =")) + 1;
  let policy = "";
  for (let m = literal.exec(source); m; m = literal.exec(source)) policy += m[1];
  const types = new Map([...source.matchAll(/\{"(\.[a-z0-9]+)",\s*"([^"]+)"\}/g)].map((m) => [m[1], m[2]]));
  if (!policy.includes("script-src") || !types.has(".html")) throw new Error(`cannot read the content policy and types from ${HOST_SERVING}`);
  return { policy, types };
}

const SERVING = hostServing();

/** The host's content policy: a stray eval or inline script fails here as it would there. */
export const PAGE_CSP = SERVING.policy;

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
      "content-type": SERVING.types.get(extname(file)) ?? "application/octet-stream",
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

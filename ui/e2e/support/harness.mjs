// Shared by the browser tests, the screenshots and the bench: static server, Chromium and a fake host bridge.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

/** The built page. */
export const DIST_DIR = resolve(fileURLToPath(new URL("../../dist", import.meta.url)));

/** The host's content policy without its own schemes, so a stray eval fails here as it would there. */
export const PAGE_CSP = [
  "default-src 'self'",
  "img-src 'self' data: blob: https:",
  "style-src 'self' 'unsafe-inline'",
  "font-src 'self' data:",
  "script-src 'self'",
  "connect-src 'self'",
].join("; ");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".json": "application/json",
  ".png": "image/png",
  ".woff2": "font/woff2",
  ".woff": "font/woff",
  ".ttf": "font/ttf",
};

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
      "content-type": TYPES[extname(file)] ?? "application/octet-stream",
      "content-security-policy": PAGE_CSP,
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

/**
 * Installed with addInitScript before the page loads: a stand-in for the host's `window.quex`
 * answering from a fixture. Self-contained, since it is serialised into the page.
 * Fixture: { files: {path: {content, encoding?, size?}}, dialog: [path|null, …],
 * pending: {failFirst, paths}, watchFail?: text, delayMs?, assets?: {relPath: dataUrl},
 * openExternalFail?: text, links?: {href: target}, folders?: {path: listing}, folderDialog?: [path|null, …] }.
 * Exposes `window.__quexFake` with `calls`, `files`, `dialog` and `emit(event, payload)`.
 */
export function installFakeBridge(fixture) {
  const files = { ...(fixture.files ?? {}) };
  const dialog = [...(fixture.dialog ?? [])];
  const folderDialog = [...(fixture.folderDialog ?? [])];
  const pending = fixture.pending ?? { failFirst: 0, paths: [] };
  const delay = fixture.delayMs ?? 5;
  const calls = [];
  const handlers = new Map();
  const counts = new Map();
  const byteLength = (text) => new TextEncoder().encode(text).length;
  const answer = (command, args) => {
    const n = (counts.get(command) ?? 0) + 1;
    counts.set(command, n);
    switch (command) {
      case "read_markdown": {
        const f = files[args.path];
        if (!f || f.fail) throw f && f.fail ? f.fail : `读取文件失败: ${args.path}`;
        const cut = Math.max(args.path.lastIndexOf("/"), args.path.lastIndexOf("\\"));
        return {
          path: args.path,
          name: args.path.slice(cut + 1),
          dir: cut < 0 ? "" : args.path.slice(0, cut),
          content: f.content,
          encoding: f.encoding ?? "UTF-8",
          size: f.size ?? byteLength(f.content),
          modified_at: 1700000000,
        };
      }
      case "watch_file":
        if (fixture.watchFail) throw fixture.watchFail;
        return null;
      case "take_pending_open":
        if (n <= pending.failFirst) throw "pending queue not ready";
        return n === pending.failFirst + 1 ? pending.paths : [];
      case "dialog_open":
        return dialog.length ? dialog.shift() : null;
      case "read_asset": {
        // Like the host: no document path (pasted text) resolves nothing.
        const found = args.mdPath ? (fixture.assets ?? {})[args.relPath] : undefined;
        if (typeof found !== "string") throw `资源不存在: ${args.relPath}`;
        return { data_url: found };
      }
      case "open_external":
        if (fixture.openExternalFail) throw fixture.openExternalFail;
        return null;
      case "resolve_link": {
        // Like the host for a target that is not there, unless the fixture names the link.
        const known = (fixture.links ?? {})[args.href];
        if (known) return known;
        const dir = args.mdPath.slice(0, args.mdPath.lastIndexOf("/"));
        return { kind: "missing", path: `${dir}/${args.href}`, fragment: "", index: null, openable: false };
      }
      case "path_kind":
        if (files[args.path]) return { kind: "file" };
        return { kind: (fixture.folders ?? {})[args.path] ? "folder" : "missing" };
      case "list_folder": {
        const listing = (fixture.folders ?? {})[args.path];
        if (!listing) throw `不是文件夹: ${args.path}`;
        // As the host sends it: a document by name, a folder as [name, entries].
        const entries = (nodes) => nodes.map((n) => (n.folder ? [n.name, entries(n.children)] : n.name));
        return { root: listing.root.path, entries: entries(listing.root.children), cut_entries: listing.cut_entries, cut_depth: listing.cut_depth };
      }
      case "dialog_open_folder":
        return folderDialog.length ? folderDialog.shift() : null;
      case "set_title":
      case "take_export_job":
      case "close_folder":
        return null;
      case "print_pdf": {
        const marks = Array.isArray(args.marks) ? args.marks : [];
        const count = (key) => marks.filter((m) => m[key] !== undefined).length;
        return { pages: 1, bookmarks: count("level"), links: count("href") };
      }
      default:
        throw `unknown command: ${command}`;
    }
  };
  const quex = {
    invoke(command, args) {
      calls.push({ command, args: JSON.parse(JSON.stringify(args)), at: performance.now() });
      return new Promise((resolve, reject) => {
        setTimeout(() => {
          try {
            resolve(answer(command, args));
          } catch (e) {
            reject(e);
          }
        }, delay);
      });
    },
    on(event, handler) {
      const set = handlers.get(event) ?? new Set();
      set.add(handler);
      handlers.set(event, set);
      return () => set.delete(handler);
    },
  };
  Object.defineProperty(window, "quex", { value: Object.freeze(quex), configurable: false });
  window.__quexFake = {
    calls,
    files,
    dialog,
    emit(event, payload) {
      for (const h of handlers.get(event) ?? []) h(payload);
    },
    listeners(event) {
      return (handlers.get(event) ?? new Set()).size;
    },
  };
}

// @ts-check
// The one stand-in for the desktop host, shared by the unit tests, the browser tests, the
// screenshots and the benchmarks: it answers the page's commands from a fixture, with the host's
// own answers and error texts.

/**
 * A file the fake host can read: its text, or the text with the host's record fields.
 * @typedef {string | { content: string, encoding?: string, size?: number, fail?: string }} FakeFile
 */

/**
 * A folder's listing as the page holds it.
 * @typedef {{ name: string, path: string, folder: boolean, children: FakeNode[] }} FakeNode
 * @typedef {{ root: FakeNode, cut_entries: boolean, cut_depth: boolean, cut_folders: boolean }} FakeListing
 */

/**
 * What `resolve_link` answers for one href.
 * @typedef {{ kind: string, path: string, fragment: string, index: string | null, openable: boolean, blocked: string | null, resolved: string }} FakeLink
 */

/**
 * What the fake host knows and how it answers. Every field is optional.
 * @typedef {object} FakeFixture
 * @property {Record<string, FakeFile>} [files] The files `read_markdown` reads, by path; with `fail`, reading fails with that text.
 * @property {(string | null)[]} [dialog] The open dialog's answers in turn; null (or none left) is a cancel.
 * @property {(string | null)[]} [folderDialog] The folder dialog's answers in turn.
 * @property {(string | null | { fail: string })[]} [save] The save dialog's answers in turn: a path, a cancel, or a failure.
 * @property {{ failFirst?: number, paths: string[] }} [pending] The paths the first `take_pending_open` hands over, after `failFirst` failing calls.
 * @property {Record<string, string>} [assets] Data URLs `read_asset` answers, by reference; any other reference, or no document path, fails.
 * @property {Record<string, FakeLink>} [links] `resolve_link`'s answers by href; any other link is a missing file beside the document.
 * @property {Record<string, FakeListing>} [folders] Listings by folder path; without one, a folder is any path some file lies under.
 * @property {string} [watchFail] When set, `watch_file` fails with this text.
 * @property {string} [openExternalFail] When set, `open_external` fails with this text.
 * @property {string} [writeFail] When set, writing a file fails with this text.
 * @property {string} [printFail] When set, `print_pdf` fails with this text.
 * @property {boolean} [holdPrint] When set, `print_pdf` answers only once `releasePrint()` is called.
 * @property {number} [delayMs] How long every answer takes; without it, answers come in the next microtask.
 */

/**
 * One recorded call, its arguments as the page sent them.
 * @typedef {{ command: string, args: Record<string, unknown>, at: number }} FakeCall
 */

/**
 * A file the page wrote: its text, or its bytes as base64.
 * @typedef {{ path: string, kind: "text" | "binary", data: string }} WrittenFile
 */

/**
 * What the page showed the print engine during one `print_pdf` call.
 * @typedef {{ printing: boolean, roots: number, html: string, text: string }} PrintState
 */

/**
 * The fake host over `fixture`. It uses nothing from outside its own body, since the browser
 * tests serialise it into the page (see `fakeHostScript`).
 * @param {FakeFixture} fixture
 */
export function createFakeHost(fixture) {
  // The fixture's own table, so a test that changes it changes what the host reads.
  /** @type {Record<string, FakeFile>} */
  const files = fixture.files ?? {};
  const dialog = [...(fixture.dialog ?? [])];
  const folderDialog = [...(fixture.folderDialog ?? [])];
  const saves = [...(fixture.save ?? [])];
  const pending = { failFirst: fixture.pending?.failFirst ?? 0, paths: fixture.pending?.paths ?? [] };
  /** @type {FakeCall[]} */
  const calls = [];
  /** @type {WrittenFile[]} */
  const written = [];
  /** @type {PrintState[]} */
  const prints = [];
  /** @type {(() => void)[]} */
  const held = [];
  /** @type {Map<string, number>} */
  const counts = new Map();
  /** @type {Map<string, Set<(payload: unknown) => void>>} */
  const handlers = new Map();

  const byteLength = (/** @type {string} */ text) => new TextEncoder().encode(text).length;
  const parentOf = (/** @type {string} */ path) => path.slice(0, Math.max(path.lastIndexOf("/"), 0));

  // Folder mode's tree of the files under `root`: folders first, each level by name, folders
  // without documents left out; null when no file lies under it.
  /**
   * @param {string} root
   * @returns {FakeListing | null}
   */
  const listingOf = (root) => {
    const paths = Object.keys(files).filter((p) => p.startsWith(`${root}/`));
    if (paths.length === 0) return null;
    /** @returns {FakeNode} */
    const node = (/** @type {string} */ path) => {
      const below = paths.filter((p) => p.startsWith(`${path}/`)).map((p) => p.slice(path.length + 1));
      const names = [...new Set(below.map((rest) => rest.split("/")[0]).filter((n) => n !== ""))];
      const children = names
        .map((name) => ({ name, deeper: below.some((rest) => rest.startsWith(`${name}/`)) }))
        .map(({ name, deeper }) => (deeper ? node(`${path}/${name}`) : { name, path: `${path}/${name}`, folder: false, children: [] }))
        .filter((c) => !c.folder || c.children.length > 0)
        .sort((a, b) => Number(b.folder) - Number(a.folder) || a.name.localeCompare(b.name));
      return { name: path.slice(path.lastIndexOf("/") + 1), path, folder: true, children };
    };
    return { root: node(root), cut_entries: false, cut_depth: false, cut_folders: false };
  };
  // A listing as the host sends it: a document by name, a folder as [name, entries].
  /** @param {FakeListing} listing */
  const wireListing = (listing) => {
    /** @returns {unknown[]} */
    const entries = (/** @type {FakeNode[]} */ nodes) => nodes.map((n) => (n.folder ? [n.name, entries(n.children)] : n.name));
    return { root: listing.root.path, entries: entries(listing.root.children), cut_entries: listing.cut_entries, cut_depth: listing.cut_depth, cut_folders: listing.cut_folders };
  };

  const folderAt = (/** @type {string} */ path) => (fixture.folders ?? {})[path] ?? listingOf(path);

  // What the print engine would print, read while the page waits for the answer.
  const printState = () => {
    const roots = Array.from(document.querySelectorAll(".qx-print-root"));
    return {
      printing: document.documentElement.classList.contains("qx-printing"),
      roots: roots.length,
      html: roots.map((r) => r.innerHTML).join(""),
      text: roots.map((r) => r.textContent ?? "").join(""),
    };
  };

  /**
   * The host's answer to a call, or a throw of its error text.
   * @param {string} command
   * @param {Record<string, any>} args
   * @param {number} n which call of this command this is, from 1
   * @returns {unknown}
   */
  const answer = (command, args, n) => {
    switch (command) {
      case "read_markdown": {
        const path = String(args.path);
        const entry = files[path];
        if (entry === undefined) throw "无法读取文件: No such file or directory (os error 2)";
        const file = typeof entry === "string" ? { content: entry } : entry;
        if (file.fail) throw file.fail;
        return {
          path,
          name: path.slice(path.lastIndexOf("/") + 1),
          dir: parentOf(path),
          content: file.content,
          encoding: file.encoding ?? "UTF-8",
          size: file.size ?? byteLength(file.content),
          modified_at: 1700000000,
        };
      }
      case "watch_file":
        if (fixture.watchFail) throw fixture.watchFail;
        return null;
      case "take_pending_open":
        if (n <= pending.failFirst) throw "pending queue not ready";
        return n === pending.failFirst + 1 ? pending.paths : [];
      case "read_asset": {
        // Like the host: no document path (pasted text) resolves nothing.
        const found = args.mdPath ? (fixture.assets ?? {})[String(args.relPath)] : undefined;
        if (typeof found !== "string") throw `资源不存在: ${String(args.relPath)}`;
        return { data_url: found };
      }
      case "resolve_link": {
        const known = (fixture.links ?? {})[String(args.href)];
        if (known) return known;
        return { kind: "missing", path: `${parentOf(String(args.mdPath))}/${String(args.href)}`, fragment: "", index: null, openable: false, blocked: null, resolved: "" };
      }
      case "open_external":
        if (fixture.openExternalFail) throw fixture.openExternalFail;
        return null;
      case "path_kind": {
        const path = String(args.path);
        if (files[path] !== undefined) return { kind: "file" };
        return { kind: folderAt(path) ? "folder" : "missing" };
      }
      case "list_folder": {
        const listing = folderAt(String(args.path));
        if (!listing) throw `不是文件夹: ${String(args.path)}`;
        return wireListing(listing);
      }
      case "dialog_open":
        return dialog.length ? dialog.shift() : null;
      case "dialog_open_folder":
        return folderDialog.length ? folderDialog.shift() : null;
      case "dialog_save": {
        const next = saves.length ? saves.shift() : null;
        if (next && typeof next === "object") throw next.fail;
        return next ?? null;
      }
      case "write_text_file":
      case "write_binary_file": {
        if (fixture.writeFail) throw fixture.writeFail;
        const text = command === "write_text_file";
        written.push({ path: String(args.path), kind: text ? "text" : "binary", data: String(text ? args.contents : args.base64) });
        return null;
      }
      case "print_pdf": {
        prints.push(printState());
        if (fixture.printFail) throw fixture.printFail;
        // Like the host, it counts the outline entries and links it could place.
        const marks = Array.isArray(args.marks) ? args.marks : [];
        return {
          pages: 1,
          bookmarks: marks.filter((m) => typeof m.level === "number").length,
          links: marks.filter((m) => typeof m.href === "string").length,
        };
      }
      case "open_local":
      case "open_window":
      case "close_folder":
      case "set_title":
      case "take_export_job":
      case "finish_export_job":
        return null;
      default:
        throw `unknown command: ${command}`;
    }
  };

  /**
   * Records a call and says which call of its command it is, from 1.
   * @param {string} command
   * @param {object} args
   */
  const record = (command, args) => {
    calls.push({ command, args: JSON.parse(JSON.stringify(args ?? {})), at: performance.now() });
    const n = (counts.get(command) ?? 0) + 1;
    counts.set(command, n);
    return n;
  };

  return {
    calls,
    files,
    written,
    prints,
    handlers,
    listingOf,
    record,
    answer,
    /**
     * The bridge's `invoke`: the answer arrives after `delayMs`, or held until `releasePrint`.
     * @param {string} command
     * @param {object} args
     * @returns {Promise<unknown>}
     */
    invoke(command, args) {
      const n = record(command, args);
      return new Promise((resolve, reject) => {
        const reply = () => {
          try {
            resolve(answer(command, /** @type {Record<string, unknown>} */ (args), n));
          } catch (e) {
            reject(e);
          }
        };
        if (command === "print_pdf" && fixture.holdPrint) held.push(reply);
        else if (fixture.delayMs === undefined) queueMicrotask(reply);
        else setTimeout(reply, fixture.delayMs);
      });
    },
    /**
     * @param {string} event
     * @param {(payload: unknown) => void} handler
     */
    on(event, handler) {
      const set = handlers.get(event) ?? new Set();
      set.add(handler);
      handlers.set(event, set);
      return () => {
        set.delete(handler);
      };
    },
    /**
     * @param {string} event
     * @param {unknown} payload
     */
    emit(event, payload) {
      for (const h of handlers.get(event) ?? []) h(payload);
    },
    /** @param {string} event */
    listeners(event) {
      return (handlers.get(event) ?? new Set()).size;
    },
    releasePrint() {
      for (const release of held.splice(0)) release();
    },
  };
}

/** @typedef {ReturnType<typeof createFakeHost>} FakeHost */

/**
 * Run in the page before its scripts: the host's `window.quex` over the fake host, which the
 * tests reach as `window.__quexFake`. Answers take 5 ms unless the fixture says otherwise.
 * @param {FakeFixture} fixture
 */
function installFakeHost(fixture) {
  const host = createFakeHost({ delayMs: 5, ...fixture });
  const quex = { invoke: host.invoke, on: host.on };
  Object.defineProperty(window, "quex", { value: Object.freeze(quex), configurable: false });
  Object.defineProperty(window, "__quexFake", { value: host, configurable: false });
}

/**
 * The init script that installs the fake host over `fixture` in a page
 * (for `context.addInitScript`).
 * @param {FakeFixture} fixture
 * @returns {{ content: string }}
 */
export function fakeHostScript(fixture) {
  return { content: `(() => {\n${createFakeHost}\n(${installFakeHost})(${JSON.stringify(fixture)});\n})();` };
}

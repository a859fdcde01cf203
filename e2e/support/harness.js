// Starts the real program under WebKitWebDriver, talks to its page, and ends every process again.
import { spawn } from "node:child_process";
import { accessSync, constants, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { Builder } from "selenium-webdriver";

import { childrenOf, commandName, isRunning, processTree, processesMarked } from "./processes.js";

/** The checkout this suite belongs to. */
export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
/** The program under test, as the build leaves it. */
export const QUEX_BINARY = path.join(REPO_ROOT, "build", "quex");
/** The embedded page's address, where the driver takes the session. */
export const PAGE_URL = "quex://app/index.html";
/** The program's reverse-domain identifier: it names the per-user folders. */
export const IDENTIFIER = "io.github.quex.viewer";
const DRIVER_BINARY = "/usr/bin/WebKitWebDriver";

// Every process started from this test file inherits this variable, so a straggler can be found
// even after it has left the process tree.
const MARKER_NAME = "QUEX_E2E_RUN";
const MARKER_VALUE = `${process.pid}-${Date.now()}`;
const MARKER = `${MARKER_NAME}=${MARKER_VALUE}`;

// Variables of the outer shell that would steer the program or point it at the real user's folders.
// The desktop's language reaches the page, so each run starts from the same one (a test sets its own).
const SCRUBBED = /^(QUEX_|XDG_|HOME$|WEBKIT_|GTK_|GDK_|G_MESSAGES|LANGUAGE$|LANG$|LC_ALL$|LC_MESSAGES$)/;

/** Fails with a clear message when the program has not been built. */
export function requireBinary() {
  try {
    accessSync(QUEX_BINARY, constants.X_OK);
  } catch {
    throw new Error(`${QUEX_BINARY} is missing or not executable: build the program first (cmake --build build)`);
  }
  try {
    accessSync(DRIVER_BINARY, constants.X_OK);
  } catch {
    throw new Error(`${DRIVER_BINARY} is missing: install the Debian package webkit2gtk-driver`);
  }
}

/** Polls `probe` until it returns a truthy value, and returns that value. */
export async function waitFor(probe, { timeout = 20_000, interval = 100, what = "the condition" } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (e) {
      last = e;
    }
    if (Date.now() > deadline) {
      const detail = last instanceof Error ? last.message : JSON.stringify(last);
      throw new Error(`timed out after ${timeout} ms waiting for ${what} (last: ${detail})`);
    }
    await sleep(interval);
  }
}

/** Resolves after `ms` milliseconds. */
export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = /** @type {import("node:net").AddressInfo} */ (server.address());
      server.close(() => resolve(port));
    });
  });
}

/**
 * A private set of per-user folders (configuration, data, cache, home, runtime), so the program
 * never touches the real user's. Reused across launches to test what survives a restart.
 */
export class Profile {
  constructor(prefix = "quex-e2e-") {
    this.root = mkdtempSync(path.join(os.tmpdir(), prefix));
    this.config = path.join(this.root, "config");
    this.data = path.join(this.root, "data");
    this.cache = path.join(this.root, "cache");
    this.home = path.join(this.root, "home");
    this.runtime = path.join(this.root, "runtime");
    this.files = path.join(this.root, "files");
    for (const dir of [this.config, this.data, this.cache, this.home, this.files]) mkdirSync(dir);
    mkdirSync(this.runtime, { mode: 0o700 });
  }

  get windowStateFile() {
    return path.join(this.config, IDENTIFIER, ".window-state.json");
  }

  get env() {
    return {
      HOME: this.home,
      XDG_CONFIG_HOME: this.config,
      XDG_DATA_HOME: this.data,
      XDG_CACHE_HOME: this.cache,
      XDG_RUNTIME_DIR: this.runtime,
    };
  }

  /** A path inside the profile's own scratch folder. */
  file(...parts) {
    return path.join(this.files, ...parts);
  }

  remove() {
    rmSync(this.root, { recursive: true, force: true });
  }
}

/**
 * The environment the program runs with: the outer one scrubbed, the profile's folders, `extra`
 * on top, and this test file's marker. Also for starting the program without the driver.
 */
export function driverEnvironment(profile, extra) {
  const env = {};
  for (const [key, value] of Object.entries(process.env)) if (!SCRUBBED.test(key)) env[key] = value;
  return { ...env, LANG: "C.UTF-8", GSETTINGS_BACKEND: "memory", NO_AT_BRIDGE: "1", ...profile.env, ...extra, [MARKER_NAME]: MARKER_VALUE };
}

// Runs in the page: calls `fn` with the arguments and reports its settled outcome through
// WebDriver. The function's source is spliced in: the page's policy forbids eval.
function settleScript(fn) {
  return `
    const done = arguments[arguments.length - 1];
    const args = Array.prototype.slice.call(arguments, 0, arguments.length - 1);
    const text = (e) => (typeof e === "string" ? e : e && typeof e.message === "string" ? e.message : String(e));
    try {
      Promise.resolve((${fn.toString()})(...args)).then(
        (value) => done({ ok: true, value: value === undefined ? null : value }),
        (error) => done({ ok: false, error: text(error), type: typeof error }));
    } catch (error) {
      done({ ok: false, error: text(error), type: typeof error });
    }`;
}

const launched = new Set();

// A test process that dies abruptly must not leave a driver and its program behind.
process.on("exit", () => {
  for (const app of launched) {
    for (const pid of [...processTree(app.driverProcess.pid)].reverse()) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // already gone
      }
    }
  }
});

/** One running program: the WebKitWebDriver that launched it, its session and its output. */
export class QuexApp {
  constructor(driverProcess, profile, ownsProfile) {
    this.driverProcess = driverProcess;
    this.profile = profile;
    this.ownsProfile = ownsProfile;
    this.driver = null;
    /** The driver hands the program its own standard output and error: both arrive here. */
    this.stdout = "";
    this.stderr = "";
    this.pids = new Set([driverProcess.pid]);
    this.driverExited = new Promise((resolve) => driverProcess.once("exit", resolve));
    this.closed = false;
    driverProcess.stdout.setEncoding("utf8").on("data", (d) => (this.stdout += d));
    driverProcess.stderr.setEncoding("utf8").on("data", (d) => (this.stderr += d));
  }

  /** The program's process id (the driver's child named quex), or null while there is none. */
  get programPid() {
    return childrenOf(this.driverProcess.pid).find((pid) => commandName(pid) === "quex") ?? null;
  }

  rememberProcesses() {
    for (const pid of processTree(this.driverProcess.pid)) this.pids.add(pid);
  }

  stdoutLines() {
    return this.stdout.split("\n");
  }

  stderrLines() {
    return this.stderr.split("\n");
  }

  /** Waits for a line of the program's standard output that matches `pattern`; returns it. */
  waitForStdout(pattern, options = {}) {
    return waitFor(() => this.stdoutLines().find((l) => pattern.test(l)), { what: `stdout ${pattern}`, ...options });
  }

  /**
   * Runs `fn` (a self-contained function, sent as its source text) in the page with `args`, and
   * returns {ok, value} or {ok: false, error} with the rejection's text.
   */
  async settle(fn, ...args) {
    return this.driver.executeAsyncScript(settleScript(fn), ...args);
  }

  /** Like settle, but returns the value and throws on a rejection. */
  async evaluate(fn, ...args) {
    const r = await this.settle(fn, ...args);
    if (!r.ok) throw new Error(`page script failed: ${r.error}`);
    return r.value;
  }

  /** One bridge call from the page: {ok, value} or {ok: false, error, type}. */
  invoke(command, args) {
    return this.settle((c, a) => window.quex.invoke(c, a), command, args);
  }

  /** Polls a page function until it returns a truthy value. */
  waitForPage(fn, args = [], options = {}) {
    return waitFor(() => this.evaluate(fn, ...args), options);
  }

  /**
   * Waits until the article's latest insertion is enhanced and highlighted (and, with `marker`,
   * holds that text); returns the insertion's count.
   * @param {{ marker?: string | null, what?: string, timeout?: number, interval?: number }} [options]
   */
  waitUntilSettled({ marker = null, what = "the document to settle", ...options } = {}) {
    return this.waitForPage(
      (text) => {
        const article = document.getElementById("qx-content");
        const count = article?.getAttribute("data-insertion");
        const settled = Boolean(count) && article.getAttribute("data-settled") === count;
        return settled && (text === null || article.textContent.includes(text)) ? Number(count) : 0;
      },
      [marker],
      { what, ...options },
    );
  }

  /**
   * The window's content as PNG bytes. The web view paints without compositing, and WebDriver's
   * screenshot waits for the next paint, which an idle page never makes: a pixel the eye cannot
   * tell apart is repainted meanwhile.
   */
  async screenshot() {
    await this.evaluate(() => {
      const dot = document.createElement("div");
      dot.id = "qx-test-repaint";
      dot.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647";
      document.documentElement.append(dot);
      let odd = false;
      window.__qxRepaint = setInterval(() => {
        odd = !odd;
        dot.style.background = odd ? "rgba(0,0,0,0.004)" : "transparent";
      }, 20);
    });
    try {
      return Buffer.from(await this.driver.takeScreenshot(), "base64");
    } finally {
      await this.evaluate(() => {
        clearInterval(window.__qxRepaint);
        document.getElementById("qx-test-repaint")?.remove();
      });
    }
  }

  /** The text of the page's status line, or null when the screen has none. */
  status() {
    return this.evaluate(() => document.querySelector("footer.statusbar > span")?.textContent ?? null);
  }

  /**
   * Closes the session the way a user closes the window, waits for the program to end, then
   * ends the driver. Throws when the program had to be killed.
   */
  async quit() {
    if (this.closed) return;
    this.closed = true;
    launched.delete(this);
    this.rememberProcesses();
    const problems = [];
    const program = this.programPid;
    if (this.driver) {
      try {
        await Promise.race([this.driver.quit(), sleep(20_000).then(() => Promise.reject(new Error("no answer in 20 s")))]);
      } catch (e) {
        problems.push(`closing the session failed: ${e.message}`);
      }
    }
    if (program !== null) {
      const ended = await waitFor(() => !isRunning(program), { timeout: 15_000, what: "the program to exit" }).catch(() => false);
      if (!ended) {
        problems.push(`the program (pid ${program}) was still running after its session closed`);
        process.kill(program, "SIGKILL");
      }
    }
    this.driverProcess.kill("SIGTERM");
    const driverEnded = await Promise.race([this.driverExited.then(() => true), sleep(10_000).then(() => false)]);
    if (!driverEnded) {
      problems.push("WebKitWebDriver did not end on SIGTERM");
      this.driverProcess.kill("SIGKILL");
      await this.driverExited;
    }
    const left = await waitFor(() => [...this.pids].every((pid) => !isRunning(pid)), {
      timeout: 10_000,
      what: "the program's helper processes to end",
    }).catch(() => [...this.pids].filter(isRunning));
    if (Array.isArray(left)) problems.push(`processes left behind: ${left.join(", ")}`);
    if (this.ownsProfile) this.profile.remove();
    if (problems.length) throw new Error(problems.join("; "));
  }
}

/**
 * Starts the program as WebKitWebDriver launches a browser: `build/quex --automation ...args`,
 * with private per-user folders (a fresh profile unless one is given) and `env` on top, and
 * navigates the session to the embedded page. `binary` may be a script that execs the program.
 */
export async function launchQuex({ args = [], profile = null, env = {}, waitForBridge = true, binary = QUEX_BINARY } = {}) {
  requireBinary();
  const ownsProfile = profile === null;
  const own = profile ?? new Profile();
  const port = await freePort();
  const driverProcess = spawn(DRIVER_BINARY, [`--port=${port}`, "--host=local"], {
    env: driverEnvironment(own, env),
    stdio: ["ignore", "pipe", "pipe"],
  });
  const app = new QuexApp(driverProcess, own, ownsProfile);
  launched.add(app);
  try {
    const server = `http://127.0.0.1:${port}`;
    await waitFor(() => fetch(`${server}/status`).then((r) => r.ok), { what: "WebKitWebDriver to listen" });
    app.driver = await new Builder()
      .usingServer(server)
      .withCapabilities({
        browserName: "quex",
        "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] },
      })
      .build();
    app.rememberProcesses();
    await app.driver.manage().setTimeouts({ script: 30_000, pageLoad: 30_000 });
    await app.driver.get(PAGE_URL);
    if (waitForBridge) {
      await app.waitForPage(() => document.readyState === "complete" && typeof window.quex === "object", [], {
        what: "the page and its bridge",
      });
    }
    app.rememberProcesses();
    return app;
  } catch (e) {
    await app.quit().catch(() => {});
    throw new Error(`launching the program failed: ${e.message}\n--- stderr ---\n${app.stderr}`);
  }
}

/**
 * Ends whatever a test left running, then checks that no process of this test file is alive;
 * runs `cleanups` (removing a profile, closing a server) in any case. For after() hooks.
 */
export async function endAllAndCheck(...cleanups) {
  try {
    const problems = [];
    for (const app of [...launched]) await app.quit().catch((e) => problems.push(e.message));
    const left = await waitFor(() => processesMarked(MARKER).length === 0, {
      timeout: 10_000,
      what: "every started process to end",
    }).catch(() => processesMarked(MARKER));
    if (Array.isArray(left)) {
      for (const pid of left) process.kill(pid, "SIGKILL");
      problems.push(`processes left behind: ${left.map((p) => `${p} (${commandName(p)})`).join(", ")}`);
    }
    if (problems.length) throw new Error(problems.join("; "));
  } finally {
    for (const cleanup of cleanups) cleanup();
  }
}

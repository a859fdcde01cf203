// Launches with unusual command lines, and a second launch beside a first: every one starts its
// own process and window, reports clearly, does not crash and closes cleanly.
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, describe, it } from "node:test";

import { touchAhead, writeDocument } from "../support/documents.js";
import { Profile, QUEX_BINARY, endAllAndCheck, launchQuex, sleep, waitFor } from "../support/harness.js";
import { isRunning } from "../support/processes.js";
import { visibleWindowTitles } from "../support/x11.js";

const profile = new Profile();

after(() => endAllAndCheck(() => profile.remove()));

const cliLines = (app) => app.stderrLines().filter((l) => l.startsWith("[QUEX] CLI arg: ")).map((l) => l.slice(16));
const onHomeScreen = (app) =>
  app.waitForPage(() => document.querySelector(".home-actions button.primary") !== null && document.querySelector("article.qx-content") === null, [], {
    what: "the home screen",
  });

/**
 * Closes the window the way the driver does and checks it was a normal exit: the program ends on
 * its own and writes the window state on the way out, which a crash or a kill would not.
 */
async function closeCleanly(app) {
  const pid = app.programPid;
  assert.ok(pid !== null && isRunning(pid), "the program is still running before it is closed");
  assert.deepEqual(await app.invoke("take_pending_open", {}), { ok: true, value: [] }, "the host still answers");
  await app.quit();
  assert.equal(isRunning(pid), false);
  assert.ok(existsSync(app.profile.windowStateFile), "the window state was saved at exit");
  assert.ok(!/the web process ended|CRITICAL|fatal/i.test(app.stderr), app.stderr);
  app.profile.remove();
}

/** A launch with folders of its own, removed by closeCleanly. */
const launchAlone = (args) => launchQuex({ args, profile: new Profile() });

describe("a second launch", () => {
  it("opens a second window in its own process; nothing is handed to the first", async () => {
    const a = writeDocument(profile.file("first.md"), "# First\n");
    const b = writeDocument(profile.file("second.md"), "# Second\n");
    const shared = new Profile(); // the same user starting the program twice
    try {
      const one = await launchQuex({ args: [a], profile: shared });
      await one.waitForPage(() => document.title === "first.md — QUEX", [], { what: "the first document" });
      const two = await launchQuex({ args: [b], profile: shared });
      await two.waitForPage(() => document.title === "second.md — QUEX", [], { what: "the second document" });

      const [pidOne, pidTwo] = [one.programPid, two.programPid];
      assert.notEqual(pidOne, pidTwo);
      assert.ok(isRunning(pidOne) && isRunning(pidTwo), "both programs run at once");
      await waitFor(() => visibleWindowTitles(pidTwo).includes("second.md — QUEX"), { what: "the second window" });
      assert.deepEqual(visibleWindowTitles(pidOne), ["first.md — QUEX"]);
      assert.deepEqual(visibleWindowTitles(pidTwo), ["second.md — QUEX"]);

      // The first program knows nothing of the second's file.
      assert.equal(await one.evaluate(() => document.title), "first.md — QUEX");
      assert.deepEqual(await one.invoke("take_pending_open", {}), { ok: true, value: [] });
      assert.ok(!one.stdout.includes("second.md") && !one.stderr.includes("second.md"));

      await two.quit();
      assert.ok(isRunning(pidOne), "closing the second leaves the first running");
      assert.equal(await one.evaluate(() => document.title), "first.md — QUEX");
      await one.quit();
    } finally {
      shared.remove();
    }
  });
});

describe("bad command lines", () => {
  const missing = profile.file("does-not-exist.md");
  const folderMd = profile.file("folder.md");
  const plainFolder = profile.file("plain-folder");
  mkdirSync(folderMd);
  mkdirSync(plainFolder);
  const longName = profile.file(`${"n".repeat(300)}.md`);
  const longPath = `/${"deep/".repeat(1000)}x.md`;

  // Paths that name Markdown by their ending but cannot be read: the page gets them, its read
  // fails with the reader's error, and the home screen stays.
  const unreadable = [
    { name: "a path that does not exist", arg: missing, error: "无法读取文件: No such file or directory (os error 2)" },
    { name: "a file name longer than the system allows", arg: longName, error: "无法读取文件: File name too long (os error 36)" },
    { name: "a path of 5,000 characters", arg: longPath, error: "无法读取文件: File name too long (os error 36)" },
  ];
  for (const { name, arg, error } of unreadable) {
    it(`${name}: queued, fails to read with a clear error, no crash`, async () => {
      const app = await launchAlone([arg]);
      const line = await app.waitForStdout(/^\[QUEX\] pending_open:/);
      assert.equal(line, `[QUEX] pending_open: ${arg}`);
      assert.deepEqual(cliLines(app), ["--automation", arg]);
      await onHomeScreen(app);
      assert.equal(await app.evaluate(() => document.title), "QUEX");
      assert.ok(!app.stdout.includes("[QUEX] File opened:"));
      assert.deepEqual(await app.invoke("read_markdown", { path: arg }), { ok: false, error, type: "string" });
      await closeCleanly(app);
    });
  }

  // A folder opens folder mode, also one named like a Markdown file; with no document in it, its
  // (empty) file list shows.
  for (const folder of [plainFolder, folderMd]) {
    it(`a folder is queued and opens its file list: ${path.basename(folder)}`, async () => {
      const app = await launchAlone([folder]);
      assert.equal(await app.waitForStdout(/^\[QUEX\] pending_open:/), `[QUEX] pending_open: ${folder}`);
      await app.waitForPage(() => document.querySelector(".folder-screen") !== null, [], { what: "the folder screen" });
      assert.equal(await app.evaluate(() => document.title), `${path.basename(folder)} — QUEX`);
      assert.equal(await app.evaluate(() => document.querySelector(".folder-screen .tree-note")?.textContent), "No Markdown documents in this folder");
      await closeCleanly(app);
    });
  }

  it("arguments that are neither Markdown paths nor folders are logged but not queued", async () => {
    const notes = writeDocument(profile.file("notes.txt"), "text");
    // After "--" a name that begins with a dash is a name, not an (unknown) option.
    const args = [notes, "README", "page.md.bak", "名前.txt", "", "--", "-x.txt"];
    const app = await launchAlone(args);
    assert.deepEqual(cliLines(app), ["--automation", ...args]);
    await onHomeScreen(app);
    // An empty queue: the page logs no pending-open line, and the queue stays empty.
    assert.deepEqual(await app.invoke("take_pending_open", {}), { ok: true, value: [] });
    assert.ok(!app.stdout.includes("[QUEX] pending_open:"), app.stdout);
    await closeCleanly(app);
  });

  it("1,000 arguments: all logged in order, the first Markdown one opened, each further one a window of its own", async () => {
    const dir = profile.file("many");
    mkdirSync(dir);
    const args = [];
    for (let i = 0; i < 1000; i++) {
      // Every other argument is a Markdown path; only the first one needs to exist.
      const name = i % 2 === 0 ? `doc-${i}.md` : `other-${i}.txt`;
      args.push(i === 0 ? writeDocument(path.join(dir, name), "# Doc 0\n") : path.join(dir, name));
    }
    // The further windows are written down, not opened.
    const windowLog = path.join(dir, "windows.log");
    const app = await launchQuex({ args, profile: new Profile(), env: { QUEX_TEST_WINDOW_LOG: windowLog } });
    assert.deepEqual(cliLines(app), ["--automation", ...args]);
    const line = await app.waitForStdout(/^\[QUEX\] pending_open:/);
    const markdown = args.filter((a) => a.endsWith(".md"));
    assert.equal(line, `[QUEX] pending_open: ${markdown[0]}`);
    assert.equal(readFileSync(windowLog, "utf8"), markdown.slice(1).map((p) => `${p}\n`).join(""));
    await app.waitForPage(() => document.title === "doc-0.md — QUEX", [], { what: "the first path to open" });
    assert.deepEqual(await app.invoke("take_pending_open", {}), { ok: true, value: [] });
    await closeCleanly(app);
  });

  it("a long path whose every part is within the limits opens", async () => {
    const parts = Array.from({ length: 12 }, (_, i) => `${String(i).padStart(2, "0")}-${"p".repeat(150)}`);
    const dir = path.join(profile.files, ...parts);
    mkdirSync(dir, { recursive: true });
    const doc = writeDocument(path.join(dir, "长 路径.md"), "# Deep\n");
    assert.ok(doc.length > 1800);
    const app = await launchAlone([doc]);
    await app.waitForPage(() => document.title === "长 路径.md — QUEX", [], { what: "the deep document" });
    // The title comes with the open; the article with the render after it.
    await app.waitForPage(() => document.querySelector("article.qx-content h1")?.textContent === "Deep", [], { what: "its heading" });
    await closeCleanly(app);
  });
});

describe("a file name that is not UTF-8", () => {
  it("opens from the command line, shows U+FFFD for the byte, and follows changes on disk", async () => {
    // The driver's capabilities are JSON, which cannot carry a Latin-1 name: a script in between
    // turns the octal escape into the byte E9 and hands it to the program.
    const dir = profile.file("latin1");
    mkdirSync(dir);
    const wrapper = path.join(dir, "launch.sh");
    writeFileSync(wrapper, `#!/bin/sh\nexec "${QUEX_BINARY}" "$@" "$(printf '${dir}/caf\\351.md')"\n`);
    chmodSync(wrapper, 0o755);
    const file = Buffer.concat([Buffer.from(`${dir}/caf`), Buffer.from([0xe9]), Buffer.from(".md")]);
    writeFileSync(file, "# Caf\u00e9\n\nFirst text.\n");

    const app = await launchQuex({ args: [], binary: wrapper, profile: new Profile() });
    await app.waitForPage(() => document.title === "caf\uFFFD.md — QUEX", [], { what: "the Latin-1 document" });
    await app.waitForPage(() => document.querySelector("article.qx-content h1")?.textContent === "Café", [], { what: "its heading" });
    assert.equal(await app.evaluate(() => document.querySelector(".topbar .title strong")?.textContent), "caf\uFFFD.md");

    // The path the page holds leads back to the same file: a change on disk is shown.
    // A save before the watcher's first poll only sets its baseline.
    await sleep(1500);
    writeFileSync(file, "# Caf\u00e9\n\nSecond text.\n");
    touchAhead(file, 5);
    await app.waitForPage(() => document.querySelector("article.qx-content p")?.textContent === "Second text.", [], {
      what: "the reload of the changed file",
    });
    await closeCleanly(app);
  });
});

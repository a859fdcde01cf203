// The page's side of the real host: embedded assets, content policy, command-line paths, the
// bridge's errors, navigation guard, file watching and file writing. One program for the file.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { contentPolicy } from "../../native/data/tables.mjs";
import { touchAhead, writeDocument } from "../support/documents.js";
import { PAGE_URL, Profile, endAllAndCheck, launchQuex, waitFor } from "../support/harness.js";

const POLICY = contentPolicy();

describe("the real host serving its page", () => {
  const profile = new Profile();
  const doc = writeDocument(profile.file("doc.md"), "# Bridge test\n\nSome words here.\n");
  const second = writeDocument(profile.file("second.markdown"), "# Second\n");
  const notes = writeDocument(profile.file("notes.txt"), "not markdown");
  const saveTarget = path.join(profile.file("exports"), "chosen.html");
  const openAnswer = profile.file("picked.md");
  const cliArgs = [doc, notes, second];
  // A second document opens in a window of its own: the test has it written down instead.
  const windowLog = profile.file("windows.log");
  let app;

  before(async () => {
    mkdirSync(path.dirname(saveTarget));
    app = await launchQuex({
      args: cliArgs,
      profile,
      env: { QUEX_TEST_SAVE_DIALOG: saveTarget, QUEX_TEST_OPEN_DIALOG: openAnswer, QUEX_TEST_WINDOW_LOG: windowLog },
    });
  });

  after(() => endAllAndCheck(() => profile.remove()));

  // In a plain browser window.quex is absent: the page's Chromium tests cover that side.
  it("loads the page from the assets embedded in the program and injects the bridge", async () => {
    assert.equal(await app.driver.getCurrentUrl(), PAGE_URL);
    const page = await app.evaluate(() => ({
      rootFilled: document.getElementById("root")?.childElementCount ?? 0,
      assets: [...document.querySelectorAll("script[src], link[href]")].map((e) => e.src || e.href),
      bridge: typeof window.quex === "object" && typeof window.quex.invoke === "function" && typeof window.quex.on === "function",
      frozen: Object.isFrozen(window.quex),
    }));
    assert.ok(page.rootFilled > 0, "the viewer is mounted in #root");
    assert.ok(page.assets.some((a) => a.endsWith(".js")), `a script is loaded: ${page.assets}`);
    for (const asset of page.assets) assert.match(asset, /^quex:\/\/app\//, "every asset comes from the program itself");
    assert.deepEqual({ bridge: page.bridge, frozen: page.frozen }, { bridge: true, frozen: true });

    // Each asset and the page itself are served with the policy header; anything else is a 404.
    const responses = await app.evaluate(async (urls) => {
      const out = [];
      for (const url of urls) {
        const r = await fetch(url);
        out.push({ url, status: r.status, policy: r.headers.get("content-security-policy") });
      }
      return out;
    }, [PAGE_URL, ...page.assets, "quex://app/no-such-file.js", "quex://app/assets/"]);
    const [pageResponse, ...rest] = responses;
    assert.deepEqual(pageResponse, { url: PAGE_URL, status: 200, policy: POLICY });
    for (const r of rest.slice(0, page.assets.length)) assert.deepEqual(r, { ...r, status: 200, policy: POLICY });
    for (const r of rest.slice(page.assets.length)) assert.equal(r.status, 404, r.url);
  });

  it("keeps its bridge: the global cannot be replaced or altered by page script", async () => {
    const r = await app.evaluate(() => {
      const original = window.quex;
      try {
        window.quex = { invoke: () => Promise.resolve("fake") };
      } catch {
        // strict-mode code would throw here; the check below is what counts
      }
      try {
        original.invoke = () => Promise.resolve("fake");
      } catch {
        // frozen
      }
      return { same: window.quex === original, invoke: window.quex.invoke.toString().includes("fake") };
    });
    assert.deepEqual(r, { same: true, invoke: false });
    assert.deepEqual(await app.invoke("take_pending_open", {}), { ok: true, value: [] });
  });

  describe("content-security policy", () => {
    // Each case acts in the page and names the violation it must raise, or none.
    const TINY_PNG =
      "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
    const cases = [
      {
        name: "an inline script does not run",
        act: () => {
          const s = document.createElement("script");
          s.textContent = "window.__inlineRan = true";
          document.body.append(s);
          s.remove();
          return { ran: window.__inlineRan === true };
        },
        outcome: { ran: false },
        violation: { directive: "script-src-elem", blocked: "inline" },
      },
      {
        name: "eval is refused",
        act: () => {
          try {
            eval("1 + 1");
            return { threw: null };
          } catch (e) {
            return { threw: e.name };
          }
        },
        outcome: { threw: "EvalError" },
        violation: { directive: "script-src", blocked: "eval" },
      },
      {
        name: "new Function is refused",
        act: () => {
          try {
            new Function("return 1")();
            return { threw: null };
          } catch (e) {
            return { threw: e.name };
          }
        },
        outcome: { threw: "EvalError" },
        violation: { directive: "script-src", blocked: "eval" },
      },
      {
        name: "a remote script is refused",
        act: () =>
          new Promise((resolve) => {
            const s = document.createElement("script");
            s.src = "https://127.0.0.1:9/remote.js";
            s.onload = () => resolve({ loaded: true });
            s.onerror = () => resolve({ loaded: false });
            document.body.append(s);
          }),
        outcome: { loaded: false },
        violation: { directive: "script-src-elem", blocked: "https://127.0.0.1:9/remote.js" },
      },
      {
        name: "a plain-http image is refused",
        act: () =>
          new Promise((resolve) => {
            const img = new Image();
            img.onload = () => resolve({ loaded: true });
            img.onerror = () => resolve({ loaded: false });
            img.src = "http://127.0.0.1:9/plain.png";
            document.body.append(img);
          }),
        outcome: { loaded: false },
        violation: { directive: "img-src", blocked: "http://127.0.0.1:9/plain.png" },
      },
      {
        name: "a remote fetch is refused",
        act: () =>
          fetch("https://127.0.0.1:9/data.json").then(
            () => ({ fetched: true }),
            () => ({ fetched: false }),
          ),
        outcome: { fetched: false },
        violation: { directive: "connect-src", blocked: "https://127.0.0.1:9/data.json" },
      },
      {
        // No network here: the image fails to load, but the policy lets the request go.
        name: "an https image is let through",
        act: () =>
          new Promise((resolve) => {
            const img = new Image();
            img.onload = () => resolve({ settled: true });
            img.onerror = () => resolve({ settled: true });
            img.src = "https://127.0.0.1:9/allowed.png";
            document.body.append(img);
          }),
        outcome: { settled: true },
        violation: null,
        url: "https://127.0.0.1:9/allowed.png",
      },
      {
        name: "a data: image loads",
        act: (src) =>
          new Promise((resolve) => {
            const img = new Image();
            img.onload = () => resolve({ loaded: img.naturalWidth === 1 });
            img.onerror = () => resolve({ loaded: false });
            img.src = src;
            document.body.append(img);
          }),
        arg: TINY_PNG,
        outcome: { loaded: true },
        violation: null,
        url: "data",
      },
    ];

    before(async () => {
      await app.evaluate(() => {
        window.__violations = [];
        document.addEventListener("securitypolicyviolation", (e) =>
          window.__violations.push({ directive: e.effectiveDirective, blocked: e.blockedURI }),
        );
      });
    });

    const violations = () => app.evaluate(() => window.__violations);
    const clearViolations = () => app.evaluate(() => void (window.__violations.length = 0));

    for (const c of cases) {
      it(c.name, async () => {
        await clearViolations();
        assert.deepEqual(await app.evaluate(c.act, ...(c.arg ? [c.arg] : [])), c.outcome);
        if (c.violation) {
          const seen = await waitFor(async () => (await violations()).find((v) => v.blocked === c.violation.blocked), {
            what: `a violation for ${c.violation.blocked}`,
          });
          assert.deepEqual(seen, c.violation);
        } else {
          // Violations are reported asynchronously: a later blocked request proves the queue has
          // been delivered up to it, so the allowed one had its chance to be reported.
          const sentinel = `http://127.0.0.1:9/sentinel-${Date.now()}.png`;
          await app.evaluate((src) => void (new Image().src = src), sentinel);
          await waitFor(async () => (await violations()).some((v) => v.blocked === sentinel), { what: "the sentinel violation" });
          const own = (await violations()).filter((v) => v.blocked !== sentinel);
          assert.deepEqual(own, [], `no violation for ${c.url}`);
        }
      });
    }
  });

  describe("command-line paths", () => {
    it("logs every argument on standard error, in order", () => {
      const logged = app.stderrLines().filter((l) => l.startsWith("[QUEX] CLI arg: "));
      assert.deepEqual(
        logged,
        ["--automation", ...cliArgs].map((a) => `[QUEX] CLI arg: ${a}`),
      );
    });

    it("hands the page the first Markdown path and a window of its own to the next", async () => {
      const line = await app.waitForStdout(/^\[QUEX\] pending_open:/);
      assert.equal(line, `[QUEX] pending_open: ${doc}`);
      assert.equal(readFileSync(windowLog, "utf8"), `${second}\n`);
      await app.waitForStdout(/^\[QUEX\] File opened: doc\.md$/);
      assert.equal(
        await app.waitForPage(() => document.title === "doc.md — QUEX" && document.title, [], { what: "the title" }),
        "doc.md — QUEX",
      );
    });

    it("empties the queue: a later take_pending_open returns an empty list", async () => {
      await app.waitForStdout(/^\[QUEX\] pending_open:/);
      assert.deepEqual(await app.invoke("take_pending_open", {}), { ok: true, value: [] });
      assert.deepEqual(await app.invoke("take_pending_open", {}), { ok: true, value: [] });
    });
  });

  describe("bad requests get the host's own error text", () => {
    const argumentError = (arg, command, expected = "a string") =>
      `invalid argument \`${arg}\` for command \`${command}\`: expected ${expected}`;
    const cases = [
      ["read_markdown", {}, argumentError("path", "read_markdown")],
      ["read_markdown", { path: 42 }, argumentError("path", "read_markdown")],
      ["read_markdown", { path: null }, argumentError("path", "read_markdown")],
      ["read_markdown", { path: ["a.md"] }, argumentError("path", "read_markdown")],
      ["read_markdown", { file: "a.md" }, argumentError("path", "read_markdown")],
      ["read_markdown", "a.md", argumentError("path", "read_markdown")],
      ["read_markdown", 7, argumentError("path", "read_markdown")],
      ["read_asset", { mdPath: "/tmp/a.md" }, argumentError("relPath", "read_asset")],
      ["read_asset", { mdPath: "/tmp/a.md", relPath: false }, argumentError("relPath", "read_asset")],
      ["watch_file", { path: { nested: true } }, argumentError("path", "watch_file")],
      ["open_external", { url: 1 }, argumentError("url", "open_external")],
      ["set_title", { title: 5 }, argumentError("title", "set_title")],
      ["set_title", {}, argumentError("title", "set_title")],
      ["dialog_save", { defaultPath: 5 }, argumentError("defaultPath", "dialog_save")],
      ["dialog_open", { filters: "md" }, argumentError("filters", "dialog_open", "a list of {name, extensions}")],
      ["dialog_open", { filters: [{ name: "x", extensions: [1] }] }, argumentError("filters", "dialog_open", "a list of {name, extensions}")],
      ["write_text_file", { contents: "x" }, argumentError("path", "write_text_file")],
      ["write_text_file", { path: "/tmp/x", contents: 5 }, argumentError("contents", "write_text_file")],
      ["write_binary_file", { path: "/tmp/x", base64: "not base64!" }, argumentError("base64", "write_binary_file", "base64 text")],
      ["write_binary_file", { path: "/tmp/x" }, argumentError("base64", "write_binary_file", "base64 text")],
    ];
    for (const [command, args, error] of cases) {
      it(`${command} ${JSON.stringify(args)}`, async () => {
        assert.deepEqual(await app.invoke(command, args), { ok: false, error, type: "string" });
      });
    }

    // Anything outside the permission list, including the shell's own facilities it does not
    // grant and near-misses of real names, is unknown to the host.
    const unknown = ["nope", "", "READ_MARKDOWN", "read_markdown ", "fs_read_file", "plugin:fs|read_file",
      "shell_execute", "open_devtools", "window_close", "set_size", "exit", "eval"];
    for (const command of unknown) {
      it(`unknown command ${JSON.stringify(command)}`, async () => {
        assert.deepEqual(await app.invoke(command, {}), { ok: false, error: `unknown command: ${command}`, type: "string" });
      });
    }

    it("a message of the wrong shape posted straight to the handler is answered, not dropped", async () => {
      const answers = await app.evaluate(async () => {
        const post = (m) => window.webkit.messageHandlers.quex.postMessage(m).then(
          (v) => ({ ok: true, v }),
          (e) => ({ ok: false, e: String(e.message ?? e) }),
        );
        return [await post("read_markdown"), await post({}), await post({ command: 5 }), await post([1, 2])];
      });
      for (const a of answers) assert.deepEqual(a, { ok: false, e: "invalid message: expected {command, args}" });
    });

    it("a well-formed message that does not come through the page's own bridge is refused", async () => {
      const refused = "permission denied: the bridge answers only its page's own script";
      const answers = await app.evaluate(async () => {
        const post = (channel, m) => channel.postMessage(m).then(
          (v) => ({ ok: true, v }),
          (e) => ({ ok: false, e: String(e.message ?? e) }),
        );
        const message = { command: "take_pending_open", args: {} };
        // A same-origin child frame has a handler object of its own.
        const frame = document.createElement("iframe");
        document.body.appendChild(frame);
        const own = frame.contentWindow.webkit.messageHandlers.quex;
        const answers = [
          await post(window.webkit.messageHandlers.quex, message),
          await post(window.webkit.messageHandlers.quex, { ...message, seal: "0".repeat(32) }),
          await post(own, message),
        ];
        // Nor can it write the program's log lines.
        await frame.contentWindow.webkit.messageHandlers.quexConsole.postMessage({ line: "[QUEX] forged by a frame" });
        await window.webkit.messageHandlers.quexConsole.postMessage("[QUEX] forged as text");
        console.log("[QUEX] after the forgeries");
        frame.remove();
        return answers;
      });
      for (const a of answers) assert.deepEqual(a, { ok: false, e: refused });
      await app.waitForStdout(/^\[QUEX\] after the forgeries$/);
      assert.ok(!app.stdout.includes("forged"), app.stdout);
    });

    it("a [QUEX] console line reaches the log once, on stdout; other lines stay on stderr", async () => {
      await app.evaluate(() => {
        console.log("[QUEX] said once");
        console.warn("said on stderr");
      });
      await app.waitForStdout(/^\[QUEX\] said once$/);
      // WebKit would have written its copy before the bridge's line came: once this is here, it would be too.
      await waitFor(() => app.stderrLines().some((l) => l.endsWith("said on stderr")), { what: "the warning on stderr" });
      const count = (text) => text.split("\n").filter((l) => l.includes("said once")).length;
      assert.equal(count(app.stdout), 1, app.stdout);
      assert.equal(count(app.stderr), 0, app.stderr);
    });

    it("the host still answers and the program still runs afterwards", async () => {
      assert.deepEqual(await app.invoke("take_pending_open", {}), { ok: true, value: [] });
      const read = await app.invoke("read_markdown", { path: doc });
      assert.equal(read.ok, true);
      assert.equal(read.value.content, readFileSync(doc, "utf8"));
      assert.notEqual(app.programPid, null);
    });
  });

  describe("navigation away from the page", () => {
    const escape = (text) => text.replace(/[.*+?^${}()|[\]\\/]/g, "\\$&");
    // Our decide-policy refuses and logs; WebKit stops a file: URL before asking it.
    const targets = [
      { target: "https://example.com/", evidence: "stdout", line: "[QUEX] navigation refused: https://example.com/" },
      { target: "http://127.0.0.1:8099/page", evidence: "stdout", line: "[QUEX] navigation refused: http://127.0.0.1:8099/page" },
      { target: "quex://app/other.html", evidence: "stdout", line: "[QUEX] navigation refused: quex://app/other.html" },
      { target: "file:///etc/hostname", evidence: "stderr", line: "Not allowed to load local resource: file:///etc/hostname" },
    ];
    for (const { target, evidence, line } of targets) {
      it(`is refused: ${target}`, async () => {
        const mark = `m${Date.now()}`;
        await app.evaluate((m, t) => {
          window.__stayMark = m;
          location.href = t;
        }, mark, target);
        const pattern = new RegExp(`${escape(line)}$`);
        await waitFor(() => (evidence === "stdout" ? app.stdoutLines() : app.stderrLines()).some((l) => pattern.test(l)), {
          what: `"${line}" on ${evidence}`,
        });
        assert.equal(await app.driver.getCurrentUrl(), PAGE_URL);
        assert.equal(await app.evaluate(() => window.__stayMark), mark, "the same document, not a reload");
        assert.deepEqual(await app.invoke("take_pending_open", {}), { ok: true, value: [] });
      });
    }

    it("a new window is not opened", async () => {
      assert.equal(await app.evaluate(() => window.open("https://example.com/") === null), true);
      assert.equal((await app.driver.getAllWindowHandles()).length, 1);
    });
  });

  describe("watch_file", () => {
    // Spaces and CJK characters: the payload must be the path text exactly as it was passed.
    const watched = writeDocument(profile.file("笔记 draft 1.md"), "# Watched\n");

    it("delivers file-changed with the path when another program changes the file", async () => {
      await app.evaluate(() => {
        window.__changes = { kept: [], dropped: [] };
        window.quex.on("file-changed", (p) => window.__changes.kept.push(p));
        window.__unlisten = window.quex.on("file-changed", (p) => window.__changes.dropped.push(p));
      });
      assert.deepEqual(await app.invoke("watch_file", { path: watched }), { ok: true, value: null });
      // The first poll takes a baseline; a change made before it is absorbed, so keep changing
      // the time until one is reported.
      let step = 0;
      const changes = () => app.evaluate(() => window.__changes);
      await waitFor(async () => {
        touchAhead(watched, (step += 10));
        return (await changes()).kept.length > 0;
      }, { timeout: 15_000, interval: 700, what: "a file-changed event" });
      const first = await changes();
      assert.equal(first.kept[0], watched);
      assert.equal(first.dropped[0], watched, "every listener receives the event");

      // After unlisten that handler gets nothing more, while the other one still does.
      const atUnlisten = await app.evaluate(() => {
        window.__unlisten();
        return { kept: window.__changes.kept.length, dropped: window.__changes.dropped.length };
      });
      await waitFor(async () => {
        touchAhead(watched, (step += 10));
        return (await changes()).kept.length > atUnlisten.kept;
      }, { timeout: 15_000, interval: 700, what: "another file-changed event" });
      const later = await changes();
      assert.ok(later.kept.every((p) => p === watched), JSON.stringify(later.kept));
      assert.equal(later.dropped.length, atUnlisten.dropped);
    });
  });

  describe("writing files", () => {
    it("refuses a path the save dialog did not return, and creates nothing", async () => {
      const sneaky = profile.file("sneaky.txt");
      const r = await app.invoke("write_text_file", { path: sneaky, contents: "x" });
      assert.equal(r.ok, false);
      assert.ok(r.error.startsWith("permission denied: "), r.error);
      assert.ok(r.error.includes(sneaky), r.error);
      assert.equal(existsSync(sneaky), false);
    });

    it("does not overwrite an existing file outside the dialog's answer", async () => {
      const existing = writeDocument(profile.file("existing.md"), "original");
      const text = await app.invoke("write_text_file", { path: existing, contents: "changed" });
      const binary = await app.invoke("write_binary_file", { path: existing, base64: "AAEC" });
      for (const r of [text, binary]) {
        assert.equal(r.ok, false);
        assert.ok(r.error.startsWith("permission denied: "), r.error);
      }
      assert.equal(readFileSync(existing, "utf8"), "original");
    });

    it("dialog_open answers with the path the test named for the dialog", async () => {
      assert.deepEqual(await app.invoke("dialog_open", { filters: [{ name: "Markdown", extensions: ["md"] }] }), {
        ok: true,
        value: openAnswer,
      });
    });

    it("writes text as UTF-8 without BOM, and bytes, to the path the save dialog returned", async () => {
      assert.deepEqual(await app.invoke("dialog_save", { defaultPath: "doc.html" }), { ok: true, value: saveTarget });
      const contents = "<p>héllo 世界 ✓</p>\n";
      assert.deepEqual(await app.invoke("write_text_file", { path: saveTarget, contents }), { ok: true, value: null });
      assert.deepEqual(readFileSync(saveTarget), Buffer.from(contents, "utf8"));

      const bytes = Buffer.from([0, 1, 2, 250, 251, 255, 10, 13]);
      assert.deepEqual(await app.invoke("write_binary_file", { path: saveTarget, base64: bytes.toString("base64") }), {
        ok: true,
        value: null,
      });
      assert.deepEqual(readFileSync(saveTarget), bytes);
    });

    it("still refuses neighbours and other spellings of the chosen path", async () => {
      const dir = path.dirname(saveTarget);
      const neighbours = [path.join(dir, "other.html"), `${saveTarget}.bak`];
      const spellings = [`${dir}/./chosen.html`, `${dir}//chosen.html`, `${dir}/../exports/chosen.html`];
      const before = readFileSync(saveTarget);
      for (const other of [...neighbours, ...spellings]) {
        const r = await app.invoke("write_text_file", { path: other, contents: "x" });
        assert.equal(r.ok, false, other);
        assert.ok(r.error.startsWith("permission denied: "), r.error);
      }
      for (const n of neighbours) assert.equal(existsSync(n), false, n);
      assert.deepEqual(readFileSync(saveTarget), before);
    });
  });
});

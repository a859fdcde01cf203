// A fake host for the export tests and scripts: documents to open, scripted save answers, the files written.
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

/**
 * Installed with addInitScript: the host bridge with the commands the viewer and the exports
 * use. Self-contained, since it is serialised into the page. Records every call in
 * `window.__quexFake.calls` (text and byte payloads by their length only), the writes in
 * `window.__quexFake.written` and, for every `print_pdf`, what the page showed the print
 * engine in `window.__quexFake.prints`.
 * Fixture: { files: {path: text}, assets: {relPath: data URL}, open: [path],
 * save: [path | null | {fail}], writeFail?: text, printFail?: text, holdPrint?: boolean }.
 * With `holdPrint`, `print_pdf` answers only once `window.__quexFake.releasePrint()` is called.
 */
export function installExportBridge(fixture) {
  const files = fixture.files ?? {};
  const assets = fixture.assets ?? {};
  const saves = [...(fixture.save ?? [])];
  const calls = [];
  const written = [];
  const prints = [];
  const held = [];
  let pendingTaken = false;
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
  // Like the host, it counts the outline entries and links it could place.
  const printed = (args) => {
    const marks = Array.isArray(args.marks) ? args.marks : [];
    return {
      pages: 1,
      bookmarks: marks.filter((m) => typeof m.level === "number").length,
      links: marks.filter((m) => typeof m.href === "string").length,
    };
  };
  const answer = (command, args) => {
    switch (command) {
      case "read_markdown": {
        const path = String(args.path);
        const content = files[path];
        if (content === undefined) throw `读取文件失败: ${path}`;
        const cut = path.lastIndexOf("/");
        return {
          path,
          name: path.slice(cut + 1),
          dir: path.slice(0, Math.max(cut, 0)),
          content,
          encoding: "UTF-8",
          size: new TextEncoder().encode(content).length,
          modified_at: 1700000000,
        };
      }
      case "read_asset": {
        const url = assets[String(args.relPath)];
        if (url === undefined) throw `读取资源失败: ${String(args.relPath)}`;
        return { data_url: url };
      }
      case "take_pending_open":
        if (pendingTaken) return [];
        pendingTaken = true;
        return fixture.open ?? [];
      case "dialog_save": {
        const next = saves.length ? saves.shift() : null;
        if (next && typeof next === "object") throw next.fail;
        return next ?? null;
      }
      case "write_text_file":
      case "write_binary_file":
        if (fixture.writeFail) throw fixture.writeFail;
        written.push({
          path: String(args.path),
          kind: command === "write_text_file" ? "text" : "binary",
          data: String(command === "write_text_file" ? args.contents : args.base64),
        });
        return null;
      case "print_pdf":
        prints.push(printState());
        if (fixture.printFail) throw fixture.printFail;
        return printed(args);
      case "take_export_job":
        return null;
      case "watch_file":
      case "set_title":
      case "open_external":
      case "dialog_open":
      case "finish_export_job":
        return null;
      default:
        throw `unknown command: ${command}`;
    }
  };
  const quex = {
    invoke(command, args) {
      const recorded = { ...args };
      if ("base64" in recorded) recorded.base64 = `(${String(recorded.base64).length} characters)`;
      if ("contents" in recorded) recorded.contents = `(${String(recorded.contents).length} characters)`;
      calls.push({ command, args: recorded, at: performance.now() });
      return new Promise((resolve, reject) => {
        const reply = () => {
          try {
            resolve(answer(command, args));
          } catch (e) {
            reject(e);
          }
        };
        // A held print is answered on release; the page still waits then, so its state is read as it prints.
        if (command === "print_pdf" && fixture.holdPrint) held.push(reply);
        else setTimeout(reply, 5);
      });
    },
    on() {
      return () => {};
    },
  };
  const releasePrint = () => {
    for (const release of held.splice(0)) release();
  };
  Object.defineProperty(window, "quex", { value: Object.freeze(quex), configurable: false });
  Object.defineProperty(window, "__quexFake", { value: { calls, written, prints, releasePrint }, configurable: false });
}

/** Installed before the page loads: records `window.print()` calls instead of opening a dialog. */
export function recordPrintCalls() {
  const printed = [];
  Object.defineProperty(window, "__printed", { value: printed, configurable: false });
  window.print = () => {
    printed.push(performance.now());
  };
}

/**
 * Loads the viewer with the export fake host (none: a web preview), the print recorder, the
 * chosen theme and interface language, at the desktop window's size unless told otherwise.
 */
export async function openExportPage(browser, baseUrl, options = {}) {
  const context = await browser.newContext({
    viewport: options.viewport ?? { width: 960, height: 680 },
    locale: "zh-CN",
    colorScheme: "light",
    acceptDownloads: true,
    permissions: options.permissions ?? [],
  });
  await context.addInitScript((theme) => localStorage.setItem("qx-theme", theme), options.theme ?? "light");
  if (options.lang) await context.addInitScript((lang) => localStorage.setItem("quex-lang", lang), options.lang);
  await context.addInitScript(recordPrintCalls);
  if (options.bridge) await context.addInitScript(installExportBridge, options.bridge);
  const page = await context.newPage();
  const consoleLines = [];
  const errors = [];
  page.on("console", (m) => consoleLines.push(m.text()));
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(baseUrl);
  await page.locator("#root > *").first().waitFor();
  return { context, page, console: consoleLines, errors, close: () => context.close() };
}

/** The files written through the fake host so far. */
export function writtenFiles(page) {
  return page.evaluate(() => {
    const fake = Reflect.get(window, "__quexFake");
    const written = fake && typeof fake === "object" ? Reflect.get(fake, "written") : [];
    return Array.isArray(written) ? written : [];
  });
}

/** What the page showed the print engine at each `print_pdf` call, oldest first. */
export function printStates(page) {
  return page.evaluate(() => {
    const fake = Reflect.get(window, "__quexFake");
    const prints = fake && typeof fake === "object" ? Reflect.get(fake, "prints") : [];
    return Array.isArray(prints) ? prints : [];
  });
}

/** Answers the `print_pdf` calls the fake host holds (fixture `holdPrint`). */
export function releasePrint(page) {
  return page.evaluate(() => {
    const fake = Reflect.get(window, "__quexFake");
    const release = fake && typeof fake === "object" ? Reflect.get(fake, "releasePrint") : undefined;
    if (typeof release !== "function") throw new Error("the page has no export fake host");
    release();
  });
}

/** How often the page asked for the print dialog. */
export function printCount(page) {
  return page.evaluate(() => {
    const printed = Reflect.get(window, "__printed");
    return Array.isArray(printed) ? printed.length : -1;
  });
}

/** The bytes of a written file. */
export function fileBytes(file) {
  return file.kind === "binary" ? Buffer.from(file.data, "base64") : Buffer.from(file.data, "utf8");
}

/** A fresh temporary folder for files inspected with outside tools. */
export function scratchFolder(prefix) {
  return mkdtempSync(join(tmpdir(), prefix));
}

/** Writes a written file's bytes into `folder` under `name`; returns the path. */
export function keepFile(folder, name, file) {
  const path = join(folder, name);
  writeFileSync(path, fileBytes(file));
  return path;
}

/** The export buttons of the top bar by what they do, with the icon each shows. */
export const EXPORT_BUTTON = { copyRich: "📋", html: "🌐", word: "📄", pdf: "🖨️" };

/** Presses one export button. */
export async function pressExport(page, which) {
  await page.locator(".actions button.icon", { hasText: EXPORT_BUTTON[which] }).click();
}

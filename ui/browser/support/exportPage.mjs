// @ts-check
// The viewer in a browser for the export tests and scripts, over the fake host: the files the
// page wrote, what it showed the print engine, and the export buttons.
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { fakeHostScript } from "./fakeHost";

/** @typedef {import("./fakeHost").WrittenFile} WrittenFile */
/** @typedef {import("./fakeHost").PrintState} PrintState */

/**
 * @typedef {object} ExportPageOptions
 * @property {import("./fakeHost").FakeFixture} [bridge] The fake host's fixture; without it the page runs as a web preview.
 * @property {"light" | "dark"} [theme]
 * @property {string} [lang] Interface language stored before the page starts ("en", …); else the locale's.
 * @property {{ width: number, height: number }} [viewport]
 * @property {string[]} [permissions] Browser permissions, such as "clipboard-read".
 */

/**
 * @typedef {object} ExportPage
 * @property {import("playwright-core").BrowserContext} context
 * @property {import("playwright-core").Page} page
 * @property {string[]} console
 * @property {string[]} errors
 * @property {() => Promise<void>} close
 */

/** Installed before the page loads: records `window.print()` calls instead of opening a dialog. */
export function recordPrintCalls() {
  /** @type {number[]} */
  const printed = [];
  Object.defineProperty(window, "__printed", { value: printed, configurable: false });
  window.print = () => {
    printed.push(performance.now());
  };
}

/**
 * Loads the viewer with the fake host (none: a web preview), the print recorder, the chosen
 * theme and interface language, at the desktop window's size unless told otherwise.
 * @param {import("playwright-core").Browser} browser
 * @param {string} baseUrl
 * @param {ExportPageOptions} [options]
 * @returns {Promise<ExportPage>}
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
  if (options.bridge) await context.addInitScript(fakeHostScript(options.bridge));
  const page = await context.newPage();
  /** @type {string[]} */
  const consoleLines = [];
  /** @type {string[]} */
  const errors = [];
  page.on("console", (m) => consoleLines.push(m.text()));
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(baseUrl);
  await page.locator("#root > *").first().waitFor();
  return { context, page, console: consoleLines, errors, close: () => context.close() };
}

/**
 * The files written through the fake host so far.
 * @param {import("playwright-core").Page} page
 * @returns {Promise<WrittenFile[]>}
 */
export function writtenFiles(page) {
  return page.evaluate(() => {
    const fake = Reflect.get(window, "__quexFake");
    const written = fake && typeof fake === "object" ? Reflect.get(fake, "written") : [];
    return Array.isArray(written) ? written : [];
  });
}

/**
 * What the page showed the print engine at each `print_pdf` call, oldest first.
 * @param {import("playwright-core").Page} page
 * @returns {Promise<PrintState[]>}
 */
export function printStates(page) {
  return page.evaluate(() => {
    const fake = Reflect.get(window, "__quexFake");
    const prints = fake && typeof fake === "object" ? Reflect.get(fake, "prints") : [];
    return Array.isArray(prints) ? prints : [];
  });
}

/**
 * Answers the `print_pdf` calls the fake host holds (fixture `holdPrint`).
 * @param {import("playwright-core").Page} page
 * @returns {Promise<void>}
 */
export function releasePrint(page) {
  return page.evaluate(() => {
    const fake = Reflect.get(window, "__quexFake");
    const release = fake && typeof fake === "object" ? Reflect.get(fake, "releasePrint") : undefined;
    if (typeof release !== "function") throw new Error("the page has no export fake host");
    release();
  });
}

/**
 * How often the page asked for the print dialog.
 * @param {import("playwright-core").Page} page
 * @returns {Promise<number>}
 */
export function printCount(page) {
  return page.evaluate(() => {
    const printed = Reflect.get(window, "__printed");
    return Array.isArray(printed) ? printed.length : -1;
  });
}

/**
 * The bytes of a written file.
 * @param {WrittenFile} file
 */
export function fileBytes(file) {
  return file.kind === "binary" ? Buffer.from(file.data, "base64") : Buffer.from(file.data, "utf8");
}

/**
 * A fresh temporary folder for files inspected with outside tools.
 * @param {string} prefix
 */
export function scratchFolder(prefix) {
  return mkdtempSync(join(tmpdir(), prefix));
}

/**
 * Writes a written file's bytes into `folder` under `name`; returns the path.
 * @param {string} folder
 * @param {string} name
 * @param {WrittenFile} file
 */
export function keepFile(folder, name, file) {
  const path = join(folder, name);
  writeFileSync(path, fileBytes(file));
  return path;
}

/** The export buttons of the top bar by what they do, with the icon each shows. */
export const EXPORT_BUTTON = { copyRich: "📋", html: "🌐", word: "📄", pdf: "🖨️" };

/**
 * Presses one export button.
 * @param {import("playwright-core").Page} page
 * @param {keyof typeof EXPORT_BUTTON} which
 */
export async function pressExport(page, which) {
  await page.locator(".actions button.icon", { hasText: EXPORT_BUTTON[which] }).click();
}

// Opens the built viewer in a fresh browser context, with or without the fake host, and reads it back.
import type { Browser, BrowserContext, Page } from "playwright-core";
import { fakeHostScript, type FakeFixture } from "./fakeHost";

export interface ViewerPage {
  context: BrowserContext;
  page: Page;
  /** Console lines of the page, in order. */
  console: string[];
  /** Uncaught errors of the page; a healthy run has none. */
  errors: string[];
  close(): Promise<void>;
}

export interface OpenOptions {
  /** The fake host's answers; without it the page runs as a web preview. */
  bridge?: FakeFixture;
  /** Local-storage items present before the page starts. */
  storage?: Record<string, string>;
  locale?: string;
  colorScheme?: "light" | "dark";
}

/** One recorded bridge call. */
export interface FakeCall {
  command: string;
  args: Record<string, unknown>;
  at: number;
}

/** Loads the page at the window size of the desktop program. */
export async function openViewer(browser: Browser, baseUrl: string, options: OpenOptions = {}): Promise<ViewerPage> {
  const context = await browser.newContext({
    viewport: { width: 960, height: 680 },
    locale: options.locale ?? "zh-CN",
    colorScheme: options.colorScheme ?? "light",
  });
  if (options.storage) {
    await context.addInitScript((items: Record<string, string>) => {
      for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
    }, options.storage);
  }
  if (options.bridge) await context.addInitScript(fakeHostScript(options.bridge));
  await context.addInitScript(recordStatusTexts);
  const page = await context.newPage();
  const consoleLines: string[] = [];
  const errors: string[] = [];
  page.on("console", (m) => consoleLines.push(m.text()));
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(baseUrl);
  await page.locator("#root > *").first().waitFor();
  return { context, page, console: consoleLines, errors, close: () => context.close() };
}

// Keeps every text the status line shows, in order: a status can be replaced within a frame.
function recordStatusTexts(): void {
  const log: string[] = [];
  Reflect.set(window, "__quexStatusLog", log);
  new MutationObserver(() => {
    const text = document.querySelector(".statusbar > span")?.textContent ?? null;
    if (text !== null && text !== log[log.length - 1]) log.push(text);
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

/** Every text the status line has shown since the page loaded, oldest first. */
export function statusLog(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const log: unknown = Reflect.get(window, "__quexStatusLog");
    return Array.isArray(log) ? log.filter((t): t is string => typeof t === "string") : [];
  });
}

/** Whether the status line has shown a text matching `pattern`. */
export async function statusShown(page: Page, pattern: RegExp): Promise<boolean> {
  return (await statusLog(page)).some((t) => pattern.test(t));
}

/** The status line's text. */
export function statusText(page: Page): Promise<string> {
  return page.locator(".statusbar > span").first().innerText();
}

/** The fake host's recorded calls of one command. */
export function callsOf(page: Page, command: string): Promise<FakeCall[]> {
  return page.evaluate((name) => {
    const fake: unknown = Reflect.get(window, "__quexFake");
    const calls: unknown = fake && typeof fake === "object" ? Reflect.get(fake, "calls") : [];
    return (Array.isArray(calls) ? calls : []).filter((c) => c.command === name);
  }, command);
}

/** Emits a host event through the fake bridge. */
export function emitEvent(page: Page, event: string, payload: unknown): Promise<void> {
  return page.evaluate(
    ([name, data]) => {
      const fake: unknown = Reflect.get(window, "__quexFake");
      const emit: unknown = fake && typeof fake === "object" ? Reflect.get(fake, "emit") : undefined;
      if (typeof emit === "function") emit(name, data);
    },
    [event, payload] as const,
  );
}

/** Changes or removes a file of the fake host. */
export function setFakeFile(
  page: Page,
  path: string,
  file: { content: string } | { content: string; fail: string } | null,
): Promise<void> {
  return page.evaluate(
    ([p, f]) => {
      const fake: unknown = Reflect.get(window, "__quexFake");
      const files: unknown = fake && typeof fake === "object" ? Reflect.get(fake, "files") : undefined;
      if (!files || typeof files !== "object") return;
      if (f === null) Reflect.deleteProperty(files, p);
      else Reflect.set(files, p, f);
    },
    [path, file] as const,
  );
}

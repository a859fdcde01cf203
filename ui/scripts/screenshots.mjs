// Screenshots of the built viewer at the window's size: home, paste, and the document in three views, two themes.
// Usage: node scripts/screenshots.mjs [output folder]   (default /tmp/quex-shots; run after npm run build)
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fakeHostScript } from "./loadFakeHost.mjs";
import { launchChromium, serveDist } from "../browser/support/harness.mjs";

const outDir = process.argv[2] ?? "/tmp/quex-shots";
const sample = readFileSync(new URL("../browser/fixtures/sample.md", import.meta.url), "utf8");
const samplePath = "/home/reader/reports/季度报告.md";

mkdirSync(outDir, { recursive: true });
const server = await serveDist();
const browser = await launchChromium();

async function page(theme) {
  const context = await browser.newContext({ viewport: { width: 960, height: 680 }, locale: "zh-CN" });
  await context.addInitScript(
    ([t, recent]) => {
      localStorage.setItem("qx-theme", t);
      localStorage.setItem("qx-recent", JSON.stringify(recent));
    },
    [theme, [samplePath, "/home/reader/notes/meeting-2024-05-17.md", "C:\\Users\\reader\\Documents\\README.md"]],
  );
  await context.addInitScript(
    fakeHostScript({
      files: { [samplePath]: { content: sample } },
      dialog: [samplePath],
      delayMs: 1,
    }),
  );
  const p = await context.newPage();
  p.on("pageerror", (e) => console.error(`[${theme}] page error: ${e}`));
  await p.goto(server.url);
  await p.locator(".home").waitFor();
  return { context, page: p };
}

async function shot(p, name) {
  // Let transitions (theme fades, the progress bar) settle before the picture.
  await p.waitForTimeout(400);
  const file = join(outDir, `${name}.png`);
  await p.screenshot({ path: file });
  console.log(file);
}

try {
  for (const theme of ["light", "dark"]) {
    const { context, page: p } = await page(theme);
    await shot(p, `home-${theme}`);
    await p.getByText("Paste Markdown", { exact: true }).click();
    await p.locator(".paste-area").fill("# Pasted\n\nSome *Markdown* text.");
    await shot(p, `paste-${theme}`);
    await p.getByText("Cancel", { exact: true }).click();
    await p.getByText("Open", { exact: true }).click();
    await p.locator(".qx-content h1").waitFor();
    for (const mode of ["rendered", "source", "split"]) {
      await p.locator(".actions select").first().selectOption(mode);
      await shot(p, `document-${mode}-${theme}`);
    }
    await p.locator(".actions select").first().selectOption("rendered");
    await p.locator(".sidebar h3", { hasText: "Front Matter" }).click();
    await p.locator(".search").fill("the");
    await p.locator(".content").evaluate((el) => el.scrollTo(0, 500));
    await shot(p, `document-panels-${theme}`);
    await context.close();
  }
} finally {
  await browser.close();
  await server.close();
}

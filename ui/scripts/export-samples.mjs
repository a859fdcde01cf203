// Exports a document as HTML, PDF and Word in both themes through the fake host, with screenshots of the screen.
// Usage: node scripts/export-samples.mjs [markdown file] [output folder]
//        (defaults: ../samples/sample.md, /tmp/quex-exports; run after npm run build)
import { existsSync, mkdirSync, readFileSync, readdirSync } from "node:fs";
import { basename, dirname, join, resolve } from "node:path";
import { launchChromium, serveDist } from "../e2e/support/harness.mjs";
import { keepFile, openExportPage, pressExport, writtenFiles } from "../e2e/support/exportBridge.mjs";

const source = resolve(process.argv[2] ?? new URL("../../samples/sample.md", import.meta.url).pathname);
const outDir = process.argv[3] ?? "/tmp/quex-exports";
const name = basename(source);
const docPath = `/docs/${name}`;
mkdirSync(outDir, { recursive: true });

// The document's images folder, served as the host's asset reader would.
const TYPES = { ".png": "image/png", ".jpg": "image/jpeg", ".jpeg": "image/jpeg", ".gif": "image/gif", ".svg": "image/svg+xml" };
const assets = {};
const imageDir = join(dirname(source), "images");
if (existsSync(imageDir)) {
  for (const file of readdirSync(imageDir)) {
    const type = TYPES[file.slice(file.lastIndexOf(".")).toLowerCase()];
    if (type) assets[`images/${file}`] = `data:${type};base64,${readFileSync(join(imageDir, file)).toString("base64")}`;
  }
}

const server = await serveDist();
const browser = await launchChromium();
try {
  for (const theme of ["light", "dark"]) {
    const kinds = ["html", "pdf", "word"];
    const v = await openExportPage(browser, server.url, {
      theme,
      bridge: {
        files: { [docPath]: readFileSync(source, "utf8") },
        assets,
        open: [docPath],
        save: kinds.map((k) => `/out/${theme}.${k}`),
      },
    });
    v.page.on("pageerror", (e) => console.error(`[${theme}] page error: ${e}`));
    v.page.on("console", (m) => {
      if (m.type() === "error" || m.type() === "warning") console.error(`[${theme}] ${m.text()}`);
    });
    await v.page.locator(".qx-content h1").first().waitFor();
    await v.page.waitForTimeout(500);
    // The reading pane scrolls, not the page: one screenshot per screenful.
    const pane = v.page.locator("main.content");
    const { scrollHeight, clientHeight } = await pane.evaluate((el) => ({ scrollHeight: el.scrollHeight, clientHeight: el.clientHeight }));
    for (let i = 0, top = 0; top < scrollHeight; i++, top += clientHeight - 40) {
      await pane.evaluate((el, t) => (el.scrollTop = t), top);
      await v.page.waitForTimeout(300);
      await v.page.screenshot({ path: join(outDir, `screen-${theme}-${i + 1}.png`) });
    }
    await pane.evaluate((el) => (el.scrollTop = 0));
    for (const [i, kind] of kinds.entries()) {
      const started = Date.now();
      await pressExport(v.page, kind);
      await v.page.waitForFunction((n) => window.__quexFake.written.length > n, i, { timeout: 120_000 });
      console.log(`${theme} ${kind}: ${Date.now() - started} ms`);
    }
    const files = await writtenFiles(v.page);
    const ext = { html: "html", pdf: "pdf", word: "docx" };
    for (const [i, kind] of kinds.entries()) console.log(keepFile(outDir, `${theme}.${ext[kind]}`, files[i]));
    await v.close();
  }
} finally {
  await browser.close();
  await server.close();
}

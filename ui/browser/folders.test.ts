// Folder mode in a real page: the file tree beside a long document and on its own, as laid out.
import { afterAll, beforeAll, describe, expect, inject, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "./support/harness.mjs";
import type { FakeListing, FakeNode } from "./support/fakeHost";
import { callsOf, openViewer } from "./support/viewer";

let browser: Browser;
beforeAll(async () => {
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
});

const ROOT = "/home/u/book";
const doc = (path: string): FakeNode => ({
  name: path.slice(path.lastIndexOf("/") + 1),
  path,
  folder: false,
  children: [],
});
const dir = (path: string, children: FakeNode[]): FakeNode => ({
  name: path.slice(path.lastIndexOf("/") + 1),
  path,
  folder: true,
  children,
});

// A book of 60 chapters in parts, the last one deep down, so the shown file sits far below the fold.
const PARTS = Array.from({ length: 6 }, (_, p) =>
  dir(
    `${ROOT}/part-${p + 1}`,
    Array.from({ length: 10 }, (_, c) => doc(`${ROOT}/part-${p + 1}/chapter-${p * 10 + c + 1}.md`)),
  ),
);
const LISTING: FakeListing = {
  root: dir(ROOT, [...PARTS, doc(`${ROOT}/README.md`)]),
  cut_entries: false,
  cut_depth: false,
  cut_folders: false,
};
const CHAPTER = ["# Chapter", "", ...Array.from({ length: 60 }, (_, i) => `Paragraph ${i + 1} of the chapter.\n`)].join(
  "\n",
);

async function openBook(lang = "en") {
  const files = Object.fromEntries(
    [`${ROOT}/README.md`, ...PARTS.flatMap((p) => p.children.map((c) => c.path))].map((p) => [p, { content: CHAPTER }]),
  );
  const v = await openViewer(browser, inject("baseUrl"), {
    bridge: { files, folders: { [ROOT]: LISTING }, folderDialog: [ROOT] },
    storage: { "quex-lang": lang },
  });
  await v.page.locator(".home-actions button").nth(1).click();
  await v.page.locator(".qx-content h1").waitFor();
  return v;
}

async function box(page: Page, selector: string) {
  const b = await page.locator(selector).first().boundingBox();
  if (!b) throw new Error(`${selector} is not laid out`);
  return b;
}

describe("folder mode", () => {
  it("opens the README with the tree in the side bar, and keeps a deep chapter in view and highlighted", async () => {
    const v = await openBook();
    const { page } = v;
    expect(await page.locator(".sidebar [role=tab]").allInnerTexts()).toEqual(["OUTLINE", "FILES"]);
    expect(await page.locator(".sidebar [role=tab][aria-selected=true]").innerText()).toBe("FILES");
    expect(await page.title()).toBe("README.md — book — QUEX");
    // Folders first, then the README; parts closed.
    const rows = await page.locator(".file-tree > ul > li > button").allInnerTexts();
    expect(rows.map((r) => r.replace(/^[▸▾]/, ""))).toEqual([...PARTS.map((p) => p.name), "README.md"]);
    expect(await page.locator(".file-tree button.file.active").innerText()).toBe("README.md");

    // Open part 6 and its last chapter: the tree scrolls to it inside the side bar.
    await page.locator(".file-tree button.dir", { hasText: "part-6" }).click();
    await page.locator(".file-tree button.file", { hasText: "chapter-60.md" }).click();
    await expect.poll(() => page.title()).toBe("chapter-60.md — book — QUEX");
    for (let p = 1; p <= 5; p++) await page.locator(".file-tree button.dir", { hasText: `part-${p}` }).click();
    await page.locator(".file-tree button.file", { hasText: "chapter-59.md" }).click();
    await expect.poll(() => page.locator(".file-tree button.file.active").innerText()).toBe("chapter-59.md");
    const side = await box(page, ".sidebar");
    const active = await box(page, ".file-tree button.file.active");
    expect(active.y).toBeGreaterThanOrEqual(side.y);
    expect(active.y + active.height).toBeLessThanOrEqual(side.y + side.height + 1);
    expect(active.x + active.width).toBeLessThanOrEqual(side.x + side.width + 1);

    // The outline tab still holds the document's outline.
    await page.getByRole("tab", { name: "Outline" }).click();
    // Parts of the outline are laid out once they are on screen, a frame after the tab shows.
    await expect.poll(() => page.locator(".outline a").allInnerTexts()).toEqual(["Chapter"]);
    await v.close();
  });

  it("closes to the folder's list and from there to the home screen, with the folder in the recent list", async () => {
    const v = await openBook("de");
    const { page } = v;
    await page.locator("button.ghost", { hasText: "Schließen" }).click();
    await page.locator(".folder-screen").waitFor();
    expect(await page.locator(".folder-screen h1").innerText()).toBe("📁 book");
    expect(await page.locator(".folder-screen .subtitle").innerText()).toBe("Wählen Sie ein Dokument zum Lesen");
    expect(await page.title()).toBe("book — QUEX");
    // The closed chapter's render figures are not the folder's news.
    expect(await page.locator(".folder-screen .status-line").count()).toBe(0);
    await page.locator(".folder-screen button.ghost", { hasText: "Schließen" }).click();
    await page.locator(".recent-item.folder").waitFor();
    expect(await page.locator(".recent-item.folder .badge").innerText()).toBe("📁 Ordner");
    expect(await page.title()).toBe("QUEX");
    expect(await callsOf(page, "close_folder")).toHaveLength(1);
    await v.close();
  });

  it("names a cut listing and an empty folder", async () => {
    const empty: FakeListing = { root: dir("/e", []), cut_entries: false, cut_depth: false, cut_folders: false };
    const cut: FakeListing = {
      root: dir("/c", [doc("/c/a.md")]),
      cut_entries: true,
      cut_depth: true,
      cut_folders: true,
    };
    const v = await openViewer(browser, inject("baseUrl"), {
      bridge: {
        files: { "/c/a.md": { content: "# A" } },
        folders: { "/e": empty, "/c": cut },
        folderDialog: ["/e", "/c"],
      },
      storage: { "quex-lang": "en" },
    });
    const { page } = v;
    await page.getByRole("button", { name: "Open Folder", exact: true }).click();
    await expect
      .poll(() => page.locator(".folder-screen .tree-note").allInnerTexts())
      .toEqual(["No Markdown documents in this folder"]);
    expect(await page.locator(".folder-screen .status-line").innerText()).toBe("Opened folder e (0 documents)");
    await page.locator(".folder-screen button.ghost").click();
    await page.getByRole("button", { name: "Open Folder", exact: true }).click();
    await expect
      .poll(() => page.locator(".folder-screen .tree-note").allInnerTexts())
      .toEqual([
        "Too many documents: only the first 20,000 are listed",
        "Folders more than 20 levels deep are not listed",
        "Too many folders: only the first 5,000 are read",
      ]);
    await v.close();
  });
});

// Folder mode in the real window: a folder on the command line, its tree following the disk,
// images from anywhere under the folder and never from outside it, a deleted shown file, the
// folder chooser and a dropped folder; a folder and images too big to take in whole, read from
// files or written into the document as data: addresses.
import assert from "node:assert/strict";
import { closeSync, ftruncateSync, mkdirSync, openSync, renameSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { Profile, endAllAndCheck, launchQuex, sleep, waitFor } from "../support/harness.js";
import { treePss } from "../support/processes.js";
import { PIXEL_PNG_BASE64 } from "../../testdata/png.mjs";

const PNG = Buffer.from(PIXEL_PNG_BASE64, "base64");

// In the page: the names of the tree's rows as shown, folders marked with a trailing slash.
function treeRows() {
  return [...document.querySelectorAll(".file-tree li > button")].map((b) =>
    b.classList.contains("dir") ? `${b.textContent.replace(/^[▸▾]/, "")}/` : b.textContent,
  );
}

// In the page: each image of the article as "shown" (a data URL from the host) or "refused" (the placeholder).
function images() {
  const a = document.getElementById("qx-content");
  const shown = [...a.querySelectorAll("img")].map((i) => (i.src.startsWith("data:image/png;base64,") ? "shown" : i.src));
  return { shown, refused: a.querySelectorAll(".asset-placeholder").length, text: a.textContent };
}

describe("folder mode in the real window", () => {
  const profile = new Profile();
  const root = profile.file("book");
  const other = profile.file("other");
  mkdirSync(path.join(root, "docs"), { recursive: true });
  mkdirSync(path.join(root, "images"), { recursive: true });
  mkdirSync(path.join(root, "node_modules", "pkg"), { recursive: true });
  mkdirSync(path.join(root, ".git"), { recursive: true });
  mkdirSync(other, { recursive: true });
  writeFileSync(path.join(root, "README.md"), "# The book\n\nStart with the [guide](docs/guide.md).\n");
  writeFileSync(path.join(root, "docs", "guide.md"), "# Guide\n\nInside the folder: ![inside](../images/x.png)\n\nOutside it: ![outside](../../outside.png)\n");
  writeFileSync(path.join(root, "docs", "Chapter 10.md"), "# Ten\n");
  writeFileSync(path.join(root, "docs", "Chapter 9.md"), "# Nine\n");
  writeFileSync(path.join(root, "node_modules", "pkg", "README.md"), "# not listed\n");
  writeFileSync(path.join(root, ".git", "notes.md"), "# not listed\n");
  writeFileSync(path.join(root, "images", "x.png"), PNG);
  writeFileSync(profile.file("outside.png"), PNG);
  writeFileSync(path.join(other, "index.md"), "# Other index\n");
  let app;

  const title = () => app.evaluate(() => document.title);
  const status = () => app.evaluate(() => (document.querySelector("footer.statusbar > span") ?? document.querySelector(".status-line"))?.textContent ?? "");
  const rows = () => app.evaluate(treeRows);
  const shownIn = (marker) =>
    app.waitForPage((m) => document.getElementById("qx-content")?.textContent.includes(m) ?? false, [marker], { what: `"${marker}" on screen` });
  const clickRow = (text) => app.evaluate((t) => [...document.querySelectorAll(".file-tree li > button")].find((b) => b.textContent.endsWith(t)).click(), text);

  before(async () => {
    app = await launchQuex({ args: [root], profile, env: { QUEX_TEST_FOLDER_DIALOG: other } });
    await shownIn("Start with the");
  });

  after(() => endAllAndCheck(() => profile.remove()));

  it("opens a folder from the command line at its README, with the folder's tree beside it", async () => {
    assert.equal(await title(), "README.md — book — QUEX");
    // A folder of images only, node_modules and hidden folders are left out.
    assert.deepEqual(await rows(), ["docs/", "README.md"]);
    assert.equal(await app.evaluate(() => document.querySelector(".file-tree .active")?.textContent), "README.md");
  });

  it("shows an image above the document's folder but inside the opened folder, and refuses one outside it", async () => {
    await app.evaluate(() => [...document.querySelectorAll(".qx-content a")].find((a) => a.textContent === "guide").click());
    await shownIn("Outside it");
    await waitFor(async () => (await app.evaluate(images)).shown.length === 1, { what: "the image inside the folder" });
    const seen = await app.evaluate(images);
    assert.deepEqual([seen.shown, seen.refused], [["shown"], 1]);
    assert.match(seen.text, /\.\.\/\.\.\/outside\.png/);
    assert.equal(await title(), "guide.md — book — QUEX");
    // The tree opened down to the shown file, in a file manager's order.
    assert.deepEqual(await rows(), ["docs/", "Chapter 9.md", "Chapter 10.md", "guide.md", "README.md"]);
  });

  it("puts a file created in the folder into the tree without a reload, and drops a removed one", async () => {
    const started = Date.now();
    writeFileSync(path.join(root, "docs", "appendix.md"), "# Appendix\n");
    await waitFor(async () => (await rows()).includes("appendix.md"), { what: "the new file in the tree", timeout: 10_000 });
    const took = Date.now() - started;
    mkdirSync(path.join(root, "extra", "deeper"), { recursive: true });
    writeFileSync(path.join(root, "extra", "deeper", "notes.md"), "# Notes\n");
    await waitFor(async () => (await rows()).includes("extra/"), { what: "the new folder in the tree", timeout: 10_000 });
    renameSync(path.join(root, "docs", "Chapter 9.md"), path.join(root, "docs", "Chapter 11.md"));
    await waitFor(async () => (await rows()).includes("Chapter 11.md") && !(await rows()).includes("Chapter 9.md"), { what: "the rename", timeout: 10_000 });
    assert.equal(await title(), "guide.md — book — QUEX");
    console.log(`# a created file appeared in the tree after ${took} ms`);
  });

  it("keeps the last rendering of the shown file when it is deleted, and says so", async () => {
    rmSync(path.join(root, "docs", "guide.md"));
    await waitFor(async () => (await status()) === "guide.md was deleted or moved; its last rendering stays shown", { what: "the deleted status", timeout: 10_000 });
    await waitFor(async () => !(await rows()).includes("guide.md"), { what: "the deleted file to leave the tree", timeout: 10_000 });
    assert.match(await app.evaluate(() => document.getElementById("qx-content").textContent), /Inside the folder/);
  });

  it("closes to the folder's list, then home, where the folder is in the recent list", async () => {
    await app.evaluate(() => document.querySelector(".topbar button.ghost").click());
    await app.waitForPage(() => document.querySelector(".folder-screen") !== null, [], { what: "the folder screen" });
    assert.equal(await title(), "book — QUEX");
    await app.evaluate(() => document.querySelector(".folder-screen button.ghost").click());
    await app.waitForPage(() => document.querySelector(".recent-item.folder") !== null, [], { what: "the home screen" });
    assert.equal(await app.evaluate(() => document.querySelector(".recent-item.folder .path").textContent), root);
  });

  it("opens a folder from the folder chooser and from a drop", async () => {
    await app.evaluate(() => document.querySelectorAll(".home-actions button")[1].click());
    await shownIn("Other index");
    assert.equal(await title(), "index.md — other — QUEX");
    await app.evaluate((p) => window.__quexEmit("drag-drop", JSON.stringify({ type: "drop", paths: [p] })), root);
    await shownIn("Start with the");
    assert.equal(await title(), "README.md — book — QUEX");
  });
});

describe("a single file's images in the real window", () => {
  const profile = new Profile();
  const root = profile.file("book");
  mkdirSync(path.join(root, "docs"), { recursive: true });
  mkdirSync(path.join(root, "images"), { recursive: true });
  writeFileSync(path.join(root, "docs", "guide.md"), "# Guide\n\nAbove: ![above](../images/x.png)\n");
  writeFileSync(path.join(root, "images", "x.png"), PNG);
  let app;

  after(() => endAllAndCheck(() => profile.remove()));

  it("keeps the document's own folder as the bound when no folder is open", async () => {
    app = await launchQuex({ args: [path.join(root, "docs", "guide.md")], profile });
    await app.waitForPage(() => document.getElementById("qx-content")?.textContent.includes("Above") ?? false, [], { what: "the guide" });
    await sleep(800);
    const seen = await app.evaluate(images);
    assert.deepEqual([seen.shown, seen.refused], [[], 1]);
    assert.match(seen.text, /\.\.\/images\/x\.png/);
    assert.equal(await app.evaluate(() => document.title), "guide.md — QUEX");
  });
});

describe("a folder and images too big to take in whole, in the real window", () => {
  const profile = new Profile();
  const root = profile.file("hoard");
  // 21 folders, each with three links to others: every path through them is another folder.
  for (let i = 0; i < 21; i++) mkdirSync(path.join(root, "fan", `f${i}`), { recursive: true });
  for (let i = 0; i < 20; i++) for (const k of [1, 5, 11]) symlinkSync(`../f${(i + k) % 21}`, path.join(root, "fan", `f${i}`, `to${k}`));
  writeFileSync(path.join(root, "fan", "f0", "notes.md"), "# Notes\n");
  // More empty folders than a listing reads.
  for (let i = 0; i < 5000; i++) mkdirSync(path.join(root, "zz", "empty", `e${i}`), { recursive: true });
  // A link to a folder of documents outside the opened one.
  mkdirSync(profile.file("elsewhere"));
  writeFileSync(profile.file("elsewhere/away.md"), "# Away\n");
  symlinkSync(profile.file("elsewhere"), path.join(root, "away"));
  // A PNG header claiming 40,000 × 40,000 pixels, a sparse 600 MB file and an SVG of nested references.
  const pngHeader = (side) => {
    const header = Buffer.alloc(33);
    Buffer.from("89504e470d0a1a0a0000000d49484452", "hex").copy(header);
    header.writeUInt32BE(side, 16);
    header.writeUInt32BE(side, 20);
    return header;
  };
  writeFileSync(path.join(root, "wide.png"), pngHeader(40000));
  writeFileSync(path.join(root, "huge.png"), pngHeader(40000));
  const fd = openSync(path.join(root, "huge.png"), "r+");
  ftruncateSync(fd, 600 * 1024 * 1024);
  closeSync(fd);
  let svg = "<rect id='l0' width='9' height='9'/>";
  for (let l = 1; l <= 9; l++) svg += `<g id='l${l}'>${`<use href='#l${l - 1}'/>`.repeat(10)}</g>`;
  const bomb = `<svg xmlns='http://www.w3.org/2000/svg'>${svg}</svg>`;
  writeFileSync(path.join(root, "bomb.svg"), bomb);
  // The same behind what a scan of the file's bytes passes over: drawn as the image of another
  // SVG, written in UTF-16 (no mark: its declaration names it), and in ISO-2022-JP with an escape
  // back to ASCII inside each "<use" and "href" (the web view's decoder takes them out).
  const bombUrl = `data:image/svg+xml;base64,${Buffer.from(bomb).toString("base64")}`;
  writeFileSync(path.join(root, "wrapped.svg"), `<svg xmlns='http://www.w3.org/2000/svg'><image href='${bombUrl}'/></svg>`);
  writeFileSync(path.join(root, "utf16.svg"), Buffer.from(`<?xml version='1.0' encoding='UTF-16'?>${bomb}`, "utf16le"));
  const jis = bomb.replace(/<use/g, "<us\x1b(Be").replace(/href/g, "hr\x1b(Bef");
  writeFileSync(path.join(root, "jis.svg"), Buffer.from(`<?xml version='1.0' encoding='ISO-2022-JP'?>${jis}`, "latin1"));
  writeFileSync(path.join(root, "small.png"), PNG);
  // The same written into the document, where the host never sees them: the SVG in base64, as
  // percent-encoded text and in an HTML image, and the header claiming 60,000 × 60,000 pixels.
  const inline = {
    svg: bombUrl,
    text: `data:image/svg+xml,${encodeURIComponent(bomb)}`,
    html: `data:image/svg+xml;base64,${Buffer.from(bomb.replace(/href/g, "xlink:href").replace("<svg ", "<svg xmlns:xlink='http://www.w3.org/1999/xlink' ")).toString("base64")}`,
    png: `data:image/png;base64,${pngHeader(60000).toString("base64")}`,
  };
  // An SVG drawing the nested one as its own image, which the web view draws with it.
  inline.embedding = `data:image/svg+xml;base64,${Buffer.from(`<svg xmlns='http://www.w3.org/2000/svg'><image href='${inline.svg}'/></svg>`).toString("base64")}`;
  const smallSvg = `data:image/svg+xml,${encodeURIComponent("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'><rect width='20' height='10' fill='teal'/></svg>")}`;
  writeFileSync(
    path.join(root, "README.md"),
    "# Hoard\n\n![a](wide.png)\n\n![b](huge.png)\n\n![c](bomb.svg)\n\n![l](wrapped.svg)\n\n![m](utf16.svg)\n\n![n](jis.svg)\n\n" +
      "![d](small.png)\n\n" +
      `![e](${inline.svg})\n\n![f](${inline.text})\n\n<img alt="g" src="${inline.html}">\n\n![h](${inline.png})\n\n![k](${inline.embedding})\n\n` +
      `<p class="painted" style="color: teal; background-image: url('${inline.svg}')">A background.</p>\n\n` +
      `![i](data:image/png;base64,${PNG.toString("base64")})\n\n![j](${smallSvg})\n\nThe end.\n`,
  );
  let app;
  // The memory of the program and all its processes, sampled from its start on.
  const pss = [];
  let sampler;

  before(async () => {
    app = await launchQuex({ args: [root], profile });
    sampler = setInterval(() => app.programPid !== null && pss.push(treePss(app.programPid)), 200);
    await app.waitForPage(() => document.getElementById("qx-content")?.textContent.includes("The end.") ?? false, [], { what: "the README" });
  });

  after(() => {
    clearInterval(sampler);
    return endAllAndCheck(() => profile.remove());
  });

  it("lists the folder, says the folders were cut, and leaves out the link to outside it", async () => {
    const notes = () => app.evaluate(() => [...document.querySelectorAll(".file-tree .tree-note")].map((p) => p.textContent));
    await waitFor(async () => (await notes()).length > 0, { what: "the listing's note" });
    assert.deepEqual(await notes(), ["Too many folders: only the first 5,000 are read"]);
    assert.deepEqual(await app.evaluate(treeRows), ["fan/", "README.md"]);
  });

  it("shows a placeholder saying each image over a bound is too large, and the rest as usual", async () => {
    await waitFor(async () => (await app.evaluate(images)).refused === 11, { what: "eleven placeholders" });
    const seen = await app.evaluate(images);
    assert.deepEqual(seen.shown, ["shown", "shown", smallSvg]);
    const said = await app.evaluate(() => [...document.querySelectorAll("#qx-content .asset-placeholder")].map((p) => p.textContent));
    const inlineRefs = Object.values(inline).map((url) => `${url.slice(0, 48)}…`);
    assert.deepEqual(said, ["wide.png", "huge.png", "bomb.svg", "wrapped.svg", "utf16.svg", "jis.svg", ...inlineRefs].map((ref) => `🖼️ Image too large to show: ${ref}`));
    // The small inline images are decoded and drawn at their own size.
    const drawn = () => app.evaluate(() => [...document.querySelectorAll("#qx-content img")].map((i) => `${i.alt} ${i.complete ? i.naturalWidth : "-"}x${i.naturalHeight}`));
    await waitFor(async () => !(await drawn()).some((d) => d.includes("-")), { what: "the images to load" });
    assert.deepEqual(await drawn(), ["d 1x1", "i 1x1", "j 20x10"]);
    // A style naming the image loses that declaration only.
    assert.equal(await app.evaluate(() => document.querySelector("#qx-content .painted").getAttribute("style")), "color: teal;");
  });

  it("keeps the memory of the program and its web process flat meanwhile", async () => {
    const settled = pss.length;
    await sleep(3000);
    const mib = (bytes) => Math.round(bytes / 2 ** 20);
    const peak = Math.max(...pss);
    const late = pss.slice(settled);
    console.log(`# PSS of all processes: peak ${mib(peak)} MiB, after the placeholders ${mib(Math.min(...late))}–${mib(Math.max(...late))} MiB`);
    // Drawn, the inline SVG alone passes 6 GB within seconds; the PNG header claims 14 GB.
    assert.ok(peak < 1.5 * 2 ** 30, `peak ${mib(peak)} MiB`);
    assert.ok(Math.max(...late) - late[0] < 200 * 2 ** 20, `climbed from ${mib(late[0])} to ${mib(Math.max(...late))} MiB`);
  });
});

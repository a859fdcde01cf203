// Documents that once froze the window, each opened in a fresh program in the real window: the
// time from the drop to the render's status line, and the longest gap between two frames the
// page painted meanwhile (the window answers nothing during such a gap), and the peak memory of
// all the program's processes until then; documents of diagrams are then read through, a screen
// at a time, with the same figures. Then folders and images that once ate the machine's memory:
// the time to the listing or the settled document and the peak memory (PSS) of all the program's
// processes, a case stopped at a ceiling. Prints tables and asserts nothing. Usage (after
// `make build`, under Xvfb):
//   node scripts/bench-freeze.mjs [part of a name …]
// QUEX_BINARY names another build of the program; QUEX_BENCH_CEILING_MIB the ceiling (3000).
import { mkdirSync, mkdtempSync, openSync, closeSync, ftruncateSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { createDeflate } from "node:zlib";

import { sectionsDocument, sequenceDiagramsDocument, smallDiagramsDocument } from "../../testdata/generated.mjs";
import { Profile, launchQuex, sleep } from "../support/harness.js";
import { processTree, treePss } from "../support/processes.js";

const LIMIT_MS = 60_000;
const HOSTILE_LIMIT_MS = 30_000;
const CEILING_MIB = Number(process.env.QUEX_BENCH_CEILING_MIB ?? 3000);
const BINARY = process.env.QUEX_BINARY ? { binary: path.resolve(process.env.QUEX_BINARY) } : {};
// Reading through: one screen further every READ_STEP_MS, for READ_LIMIT_MS at most.
const READ_STEP_MS = 100;
const READ_LIMIT_MS = 60_000;

const repeat = (text, n) => text.repeat(n);

function nestedList(depth) {
  const lines = [];
  for (let i = 0; i < depth; i++) lines.push(`${"  ".repeat(i)}- level ${i}`);
  return `${lines.join("\n")}\n`;
}

// `n` lines, each `line(i)`.
const lines = (n, line) => `${Array.from({ length: n }, (_, i) => line(i)).join("\n")}\n`;

// A table of `rows` × `columns` short cells under a header.
function table(rows, columns) {
  const row = (cell) => `|${Array.from({ length: columns }, (_, c) => ` ${cell(c)} `).join("|")}|`;
  return lines(rows + 2, (i) => (i === 0 ? row((c) => `h${c}`) : i === 1 ? `|${"---|".repeat(columns)}` : row((c) => `${i - 2}.${c}`)));
}

/** Name, the document text, and whether it is then read through. @type {[string, string, boolean?][]} */
export const FREEZING_DOCUMENTS = [
  ["50,000 [ then ]", `${repeat("[", 50_000)}${repeat("]", 50_000)}\n`],
  ["*a × 40,000", `${repeat("*a ", 40_000)}\n`],
  ["k1: &a1 [*a0] lines", Array.from({ length: 12_000 }, (_, i) => `k${i + 1}: &a${i + 1} [*a${i}]`).join("\n") + "\n"],
  ["[a]( nested 20,000", `${repeat("[a](", 20_000)}\n`],
  ["$a × 200,000", `${repeat("$a ", 200_000)}\n`],
  ["list nested 1,000", nestedList(1_000)],
  ["quotes nested 10,000", `${repeat("> ", 10_000)}x\n`],
  ["emphasis nested 5,000", `${repeat("*_", 5_000)}x${repeat("_*", 5_000)}\n`],
  ["5,000 self footnotes", lines(5_000, (i) => `[^${i}]: [^${i}]`)],
  ["50,000 headings", lines(50_000, (i) => `# h${i}`)],
  ["50,000 h4 headings", lines(50_000, (i) => `#### heading ${i}`)],
  ["one 2 MB word", `${repeat("a", 2_000_000)}\n`],
  ["table 20,000 × 20", table(20_000, 20)],
  ["code block 5 MB", `\`\`\`js\n${repeat("const value = compute(alpha, beta) + 42; // note\n", 105_000)}\`\`\`\n`],
  ["ordinary chapter 1 MB", sectionsDocument({ bytes: 1_000_000, title: "Chapter" })],
  ["300 sequence diagrams", sequenceDiagramsDocument(300, 60), true],
  ["2,000 small diagrams", smallDiagramsDocument(2000), true],
];

// An SVG of `levels` groups, each drawing `fan` references to the one below: fan^levels rectangles.
function useFan(levels, fan) {
  let body = "<defs><rect id='l0' width='1' height='1'/>";
  for (let l = 1; l <= levels; l++) body += `<g id='l${l}'>${`<use href='#l${l - 1}'/>`.repeat(fan)}</g>`;
  return `<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>${body}</defs><use href='#l${levels}'/></svg>`;
}

// A PNG signature and header claiming `w` × `h`, with nothing after it.
function pngHeader(w, h) {
  const b = Buffer.alloc(33);
  Buffer.from("89504e470d0a1a0a0000000d49484452", "hex").copy(b);
  b.writeUInt32BE(w, 16);
  b.writeUInt32BE(h, 20);
  b.set([8, 6, 0, 0, 0], 24);
  return b;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function pngChunk(type, body) {
  const typed = Buffer.concat([Buffer.from(type, "latin1"), body]);
  let crc = 0xffffffff;
  for (const byte of typed) crc = CRC_TABLE[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  const out = Buffer.alloc(typed.length + 8);
  out.writeUInt32BE(body.length, 0);
  typed.copy(out, 4);
  out.writeUInt32BE((crc ^ 0xffffffff) >>> 0, typed.length + 4);
  return out;
}

// A whole PNG of `w` × `h` transparent pixels: a few hundred KB that decode to w × h × 4 bytes.
async function pngBomb(w, h) {
  const deflate = createDeflate({ level: 9 });
  const parts = [];
  deflate.on("data", (c) => parts.push(c));
  const ended = new Promise((resolve) => deflate.on("end", resolve));
  const row = Buffer.alloc(1 + w * 4);
  for (let y = 0; y < h; y++) if (!deflate.write(row)) await new Promise((resolve) => deflate.once("drain", resolve));
  deflate.end();
  await ended;
  const ihdr = pngHeader(w, h).subarray(16, 29);
  return Buffer.concat([pngHeader(w, h).subarray(0, 8), pngChunk("IHDR", ihdr), pngChunk("IDAT", Buffer.concat(parts)), pngChunk("IEND", Buffer.alloc(0))]);
}

// 21 empty folders, each with three links to others: every path through them is another folder.
function linkFan(root) {
  for (let i = 0; i < 21; i++) mkdirSync(path.join(root, `f${i}`), { recursive: true });
  for (let i = 0; i < 20; i++) for (const k of [1, 5, 11]) symlinkSync(`../f${(i + k) % 21}`, path.join(root, `f${i}`, `to${k}`));
  return root;
}

// The nested SVG behind what a scan of its bytes passes over: as the image of another SVG, in
// UTF-16 (named by its declaration, no mark) and in ISO-2022-JP with an escape back to ASCII
// inside each "<use" and "href".
const dataSvg = (svg) => `data:image/svg+xml;base64,${Buffer.from(svg).toString("base64")}`;
const wrappedSvg = (svg) => `<svg xmlns='http://www.w3.org/2000/svg'><image href='${dataSvg(svg)}'/></svg>`;
const utf16Svg = (svg) => Buffer.from(`<?xml version='1.0' encoding='UTF-16'?>${svg}`, "utf16le");
const jisSvg = (svg) =>
  Buffer.from(`<?xml version='1.0' encoding='ISO-2022-JP'?>${svg.replace(/<use/g, "<us\x1b(Be").replace(/href/g, "hr\x1b(Bef")}`, "latin1");

function imageDocument(folder, name, bytes) {
  writeFileSync(path.join(folder, name), bytes);
  const doc = path.join(folder, `${name}.md`);
  writeFileSync(doc, `# Image\n\n![x](${name})\n\nAfter the image.\n`);
  return doc;
}

// The image written into the document itself as a data: address, which the host never reads: in
// Markdown, or in HTML (the page's parser takes a Markdown image of some 600 KB for text).
function inlineDocument(folder, name, mime, bytes, { html = false } = {}) {
  const url = `data:${mime};base64,${Buffer.from(bytes).toString("base64")}`;
  const doc = path.join(folder, `${name}.md`);
  writeFileSync(doc, `# Image\n\n${html ? `<img alt="x" src="${url}">` : `![x](${url})`}\n\nAfter the image.\n`);
  return doc;
}

/**
 * Name, what is opened ("folder" listed through the bridge, or a "document" dropped), and its maker.
 * @type {[string, string, (dir: string) => string | Promise<string>][]}
 */
export const HOSTILE_INPUTS = [
  ["21 folders, 60 links", "folder", (dir) => linkFan(path.join(dir, "fan"))],
  ["a link to /sys", "folder", (dir) => {
    mkdirSync(path.join(dir, "sys-link"));
    symlinkSync("/sys", path.join(dir, "sys-link", "sys"));
    return path.join(dir, "sys-link");
  }],
  ["/sys itself", "folder", () => "/sys"],
  ["/proc itself", "folder", () => "/proc"],
  ["SVG <use> 10^4", "document", (dir) => imageDocument(dir, "fan4.svg", useFan(4, 10))],
  ["SVG <use> 110² (bound)", "document", (dir) => imageDocument(dir, "fan110.svg", useFan(2, 110))],
  ["SVG <use> 10^5", "document", (dir) => imageDocument(dir, "fan5.svg", useFan(5, 10))],
  ["SVG <use> 10^6", "document", (dir) => imageDocument(dir, "fan6.svg", useFan(6, 10))],
  ["SVG <use> 10^9 (3 KB)", "document", (dir) => imageDocument(dir, "bomb.svg", useFan(9, 10))],
  ["SVG file holding it", "document", (dir) => imageDocument(dir, "wrapped.svg", wrappedSvg(useFan(9, 10)))],
  ["SVG 10^9 in UTF-16", "document", (dir) => imageDocument(dir, "utf16.svg", utf16Svg(useFan(9, 10)))],
  ["SVG 10^9 in ISO-2022-JP", "document", (dir) => imageDocument(dir, "jis.svg", jisSvg(useFan(9, 10)))],
  ["PNG header 40000²", "document", (dir) => imageDocument(dir, "wide.png", pngHeader(40000, 40000))],
  ["PNG 16000² of nothing", "document", async (dir) => imageDocument(dir, "bomb.png", await pngBomb(16000, 16000))],
  ["inline SVG <use> 10^9", "document", (dir) => inlineDocument(dir, "inline-bomb", "image/svg+xml", useFan(9, 10))],
  ["inline SVG holding it", "document", (dir) => inlineDocument(dir, "inline-wrapped", "image/svg+xml", wrappedSvg(useFan(9, 10)))],
  ["inline PNG header 60000²", "document", (dir) => inlineDocument(dir, "inline-wide", "image/png", pngHeader(60000, 60000))],
  ["inline PNG 16000² of nothing", "document", async (dir) => inlineDocument(dir, "inline-png", "image/png", await pngBomb(16000, 16000), { html: true })],
  ["sparse 600 MB PNG", "document", (dir) => {
    const doc = imageDocument(dir, "sparse.png", pngHeader(100, 100));
    const fd = openSync(path.join(dir, "sparse.png"), "r+");
    ftruncateSync(fd, 600 * 1024 * 1024);
    closeSync(fd);
    return doc;
  }],
];

/** PSS of `pid` and everything below it, in MiB. */
const treePssMiB = (pid) => treePss(pid) / 2 ** 20;

// In the page: lists the folder through the bridge, as the page does when it opens one.
function startListing(root) {
  const result = { done: false, status: "", ms: 0 };
  window.__freeze = result;
  const t0 = performance.now();
  window.quex.invoke("list_folder", { path: root }).then(
    (listing) => {
      const cuts = ["cut_entries", "cut_depth", "cut_folders"].filter((k) => listing[k]);
      result.status = `${JSON.stringify(listing.entries).length} B of entries${cuts.length ? `, ${cuts.join(" ")}` : ""}`;
    },
    (e) => (result.status = `failed: ${e}`),
  ).finally(() => {
    result.ms = performance.now() - t0;
    result.done = true;
  });
}

// In the page: what became of the article's image.
function imageFate() {
  const img = document.querySelector("#qx-content img");
  if (img instanceof HTMLImageElement) return img.complete ? `image drawn ${img.naturalWidth}×${img.naturalHeight}` : "image still loading";
  return document.querySelector("#qx-content .asset-placeholder")?.textContent.replace(/\s+/g, " ") ?? "no image";
}

// Opens one hostile input in a fresh program; samples the memory of all its processes until the
// result is in and some seconds more have passed (an image decodes and draws after insertion),
// or the ceiling.
async function measureHostile(kind, target) {
  const app = await launchQuex({ profile: new Profile(), ...BINARY });
  let peak = 0;
  let result = null;
  let stopped = "";
  try {
    for (let i = 0; i < 100 && !(await app.evaluate(() => document.querySelector(".home") !== null)); i++) await sleep(100);
    const program = app.programPid;
    await app.evaluate(kind === "folder" ? startListing : startMeasure, target);
    const t0 = Date.now();
    let doneAt = null;
    const after = kind === "folder" ? 2_000 : 10_000;
    while (Date.now() - t0 < HOSTILE_LIMIT_MS && (doneAt === null || Date.now() - doneAt < after)) {
      await sleep(200);
      peak = Math.max(peak, treePssMiB(program));
      if (peak > CEILING_MIB) {
        stopped = `stopped above ${CEILING_MIB} MiB after ${((Date.now() - t0) / 1000).toFixed(1)} s`;
        break;
      }
      if (doneAt !== null) continue;
      const r = await Promise.race([app.settle(() => window.__freeze).catch(() => null), sleep(2_000).then(() => null)]);
      if (r?.ok && r.value?.done) {
        result = r.value;
        doneAt = Date.now();
      }
    }
    if (!result && !stopped) stopped = `not done in ${HOSTILE_LIMIT_MS / 1000} s`;
    if (result && !stopped && kind === "document") {
      const fate = await Promise.race([app.settle(imageFate).catch(() => null), sleep(5_000).then(() => null)]);
      result.status = fate?.ok ? fate.value : "the page does not answer";
    }
    if (stopped) for (const pid of processTree(app.driverProcess.pid)) if (pid !== app.driverProcess.pid) process.kill(pid, "SIGKILL");
    return { result, peak, stopped };
  } finally {
    await Promise.race([app.quit().catch(() => {}), sleep(30_000)]);
  }
}

// In the page: watches frames and the status line, then drops the file on the window.
function startMeasure(file) {
  const t0 = performance.now();
  const result = { done: false, status: "", ms: 0, worstGap: 0 };
  window.__freeze = result;
  let last = performance.now();
  const frame = () => {
    const now = performance.now();
    result.worstGap = Math.max(result.worstGap, now - last);
    last = now;
    if (!result.done) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const before = document.querySelector("footer.statusbar > span")?.textContent ?? "";
  // Done when the article holds the enhanced document, or when the status line reports a failure.
  const settled = () => {
    const article = document.querySelector("#qx-content");
    const count = article?.getAttribute("data-insertion");
    return count && article.getAttribute("data-settled") === count;
  };
  const observer = new MutationObserver(() => {
    const status = document.querySelector("footer.statusbar > span")?.textContent ?? "";
    const failed = status !== before && /失败|fail/i.test(status);
    if (settled() || failed) {
      result.status = status;
      result.ms = performance.now() - t0;
      observer.disconnect();
      // One more frame: the gap until the result is on screen counts too.
      requestAnimationFrame(() => setTimeout(() => (result.done = true), 50));
    }
  });
  observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
  window.__quexEmit("drag-drop", JSON.stringify({ type: "drop", paths: [file] }));
}

// In the page: scrolls the reading pane a screen further every `stepMs` until its end or `limitMs`,
// watching frames; then counts the drawings the article holds.
function readThrough(stepMs, limitMs) {
  const pane = document.querySelector("main.content");
  const t0 = performance.now();
  const result = { done: false, ms: 0, worstGap: 0, screens: 0, end: false, drawn: 0 };
  window.__reading = result;
  let last = performance.now();
  const frame = () => {
    const now = performance.now();
    result.worstGap = Math.max(result.worstGap, now - last);
    last = now;
    if (!result.done) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const step = () => {
    result.end = pane.scrollTop + pane.clientHeight >= pane.scrollHeight - 1;
    if (result.end || performance.now() - t0 > limitMs) {
      result.ms = performance.now() - t0;
      result.drawn = document.querySelectorAll("#qx-content .mermaid-svg").length;
      result.done = true;
      return;
    }
    pane.scrollTop += pane.clientHeight;
    result.screens++;
    setTimeout(step, stepMs);
  };
  setTimeout(step, stepMs);
}

// Polls `probe` in the page until it reports done or `limitMs` passes; null when it never did.
async function pollPage(app, probe, limitMs) {
  const t0 = Date.now();
  while (Date.now() - t0 < limitMs) {
    await sleep(250);
    // A frozen page does not answer, and the driver may wait for it without end: ask again.
    const r = await Promise.race([app.settle(probe).catch(() => null), sleep(5_000).then(() => null)]);
    if (r?.ok && r.value?.done) return r.value;
  }
  return null;
}

async function measure(name, text, read, folder) {
  const file = path.join(folder, `${name.replace(/[^a-z0-9]+/gi, "-")}.md`);
  writeFileSync(file, text);
  const app = await launchQuex({ profile: new Profile(), ...BINARY });
  // Sampled on a timer of its own: a frozen page holds the loop below for seconds.
  let peakPss = 0;
  let sampler;
  try {
    // A drop before the home screen is up finds no one listening.
    for (let i = 0; i < 100 && !(await app.evaluate(() => document.querySelector(".home") !== null)); i++) await sleep(100);
    await app.evaluate(startMeasure, file);
    const t0 = Date.now();
    sampler = setInterval(() => (peakPss = Math.max(peakPss, treePss(app.driverProcess.pid))), 200);
    const result = await pollPage(app, () => window.__freeze, LIMIT_MS + 10_000);
    const wall = Date.now() - t0;
    const opened = { name, kb: Buffer.byteLength(text) / 1024, result, wall, peakPss };
    // A program still frozen past the limit is killed: closing it would wait for the page.
    if (!result) for (const pid of processTree(app.driverProcess.pid)) if (pid !== app.driverProcess.pid) process.kill(pid, "SIGKILL");
    if (!result || !read) return { opened, reading: null };
    peakPss = 0;
    await app.evaluate(readThrough, READ_STEP_MS, READ_LIMIT_MS);
    const reading = await pollPage(app, () => window.__reading, READ_LIMIT_MS + 10_000);
    return { opened, reading: reading && { ...reading, peakPss } };
  } finally {
    clearInterval(sampler);
    await Promise.race([app.quit().catch(() => {}), sleep(30_000)]);
  }
}

const megabytes = (bytes) => `${(bytes / 2 ** 20).toFixed(0)} MiB`;

function readingLine(reading) {
  if (!reading) return "not done";
  const where = reading.end ? "to the end" : "not to the end";
  return (
    `${`${(reading.ms / 1000).toFixed(2)} s`.padStart(19)}   ${`${(reading.worstGap / 1000).toFixed(2)} s`.padStart(17)}   ` +
    `${megabytes(reading.peakPss).padStart(8)}   ${reading.screens} screens ${where}, ${reading.drawn} drawings held`
  );
}

const only = process.argv.slice(2);
const folder = mkdtempSync(path.join(os.tmpdir(), "quex-freeze-"));
try {
  console.log("document                  size      to status   longest frame gap   peak PSS   status");
  for (const [name, text, read = false] of FREEZING_DOCUMENTS) {
    if (only.length > 0 && !only.some((part) => name.includes(part))) continue;
    const { opened, reading } = await measure(name, text, read, folder);
    const { kb, result, wall, peakPss } = opened;
    const size = `${kb.toFixed(0)} KB`.padStart(8);
    const pss = megabytes(peakPss).padStart(8);
    if (!result) {
      console.log(`${name.padEnd(24)}${size}  not done in ${(wall / 1000).toFixed(0)} s, peak PSS ${pss.trim()}`);
      continue;
    }
    const status = result.status.length > 40 ? `${result.status.slice(0, 40)}…` : result.status;
    console.log(
      `${name.padEnd(24)}${size}  ${`${(result.ms / 1000).toFixed(2)} s`.padStart(9)}   ` +
        `${`${(result.worstGap / 1000).toFixed(2)} s`.padStart(17)}   ${pss}   ${status}`,
    );
    if (read) console.log(`  read through          ${readingLine(reading)}`);
  }
  console.log("\nfolder or image            to result   peak PSS, all processes   result");
  for (const [name, kind, make] of HOSTILE_INPUTS) {
    if (only.length > 0 && !only.some((part) => name.includes(part))) continue;
    const { result, peak, stopped } = await measureHostile(kind, await make(folder));
    const took = result ? `${(result.ms / 1000).toFixed(2)} s` : "—";
    const said = stopped || (result.status.length > 60 ? `${result.status.slice(0, 60)}…` : result.status);
    console.log(`${name.padEnd(26)}${took.padStart(10)}   ${`${peak.toFixed(0)} MiB`.padStart(23)}   ${said}`);
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}

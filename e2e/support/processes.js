// Finding the processes a test run started, so that none outlives it.
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";

/** Direct children of `pid`, as pgrep lists them. */
export function childrenOf(pid) {
  try {
    const out = execFileSync("pgrep", ["-P", String(pid)], { encoding: "utf8" });
    return out.split("\n").filter(Boolean).map(Number);
  } catch {
    return []; // pgrep exits 1 when there is none
  }
}

/** `pid` and everything below it in the process tree. */
export function processTree(pid) {
  const all = [pid];
  for (let i = 0; i < all.length; i++) all.push(...childrenOf(all[i]));
  return all;
}

/** The process state letter from /proc ("R", "S", "Z" …), or null when it is gone. */
export function processState(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2, stat.lastIndexOf(")") + 3);
  } catch {
    return null;
  }
}

/** A live process: present and not a zombie waiting for its parent. */
export function isRunning(pid) {
  const state = processState(pid);
  return state !== null && state !== "Z" && state !== "X";
}

/** The short command name of a process, or null. */
export function commandName(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return null;
  }
}

/**
 * Every running process whose environment carries `marker` (NAME=value). The harness gives each
 * driver such a variable; it is inherited by the program and its WebKit helpers, so this also
 * finds a process that has left the tree.
 */
export function processesMarked(marker) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const pid = Number(entry);
    if (pid === process.pid) continue;
    let environ;
    try {
      environ = readFileSync(`/proc/${pid}/environ`, "latin1");
    } catch {
      continue; // gone, or not ours to read
    }
    if (environ.split("\0").includes(marker) && isRunning(pid)) found.push(pid);
  }
  return found;
}

/** Summed proportional set size of `pid` and everything below it, in bytes (a process gone meanwhile counts 0). */
export function treePss(pid) {
  let kb = 0;
  for (const p of processTree(pid)) {
    try {
      kb += Number(/^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${p}/smaps_rollup`, "utf8"))?.[1] ?? 0);
    } catch {
      // gone, or not ours to read
    }
  }
  return kb * 1024;
}

// What the X server shows of a process: its visible top-level windows and their titles.
import { execFileSync } from "node:child_process";

/** Titles of the visible windows of `pid` (GTK's hidden leader window is left out). */
export function visibleWindowTitles(pid) {
  let ids;
  try {
    ids = execFileSync("xdotool", ["search", "--onlyvisible", "--pid", String(pid)], { encoding: "utf8" });
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
  return ids
    .split("\n")
    .filter(Boolean)
    .map((id) => execFileSync("xdotool", ["getwindowname", id], { encoding: "utf8" }).replace(/\n$/, ""));
}

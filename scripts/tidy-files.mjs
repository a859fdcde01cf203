// The host's source files clang-tidy reads: every .cc under native/src but those that include
// qpdf's headers, directly or through ours. Debian 12's clang (14, and 16 too) cannot parse qpdf's
// JSON.hh in C++20 mode (a vector of the class being defined), so those files are left to the
// compiler's warnings. Prints one path a line, relative to the top of the tree.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";

const FOLDERS = ["native/src/lib", "native/src/shell", "native/src"];
const files = execFileSync("git", ["ls-files", "native/src"], { encoding: "utf8" }).split("\n").filter(Boolean);

// Our own headers a file includes, found as the compiler would (its folder, then the include folders).
function includes(file) {
  const found = [];
  for (const [, name] of readFileSync(file, "utf8").matchAll(/^\s*#\s*include\s+"([^"]+)"/gm)) {
    const at = [path.dirname(file), ...FOLDERS].map((d) => path.join(d, name)).find((p) => existsSync(p));
    if (at) found.push(at);
  }
  return found;
}

const reaches = new Map();
function reachesQpdf(file) {
  if (reaches.has(file)) return reaches.get(file);
  reaches.set(file, false);
  const text = readFileSync(file, "utf8");
  const direct = /^\s*#\s*include\s+<qpdf\//m.test(text);
  const answer = direct || includes(file).some(reachesQpdf);
  reaches.set(file, answer);
  return answer;
}

for (const file of files) if (/\.(cc|cpp)$/.test(file) && !reachesQpdf(file)) console.log(file);

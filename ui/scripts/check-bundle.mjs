// The page runs under a content-security policy without 'unsafe-eval': fail the build if the
// bundle calls eval or the Function constructor.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";

const forbidden = [/\beval\s*\(/, /\bnew\s+Function\s*\(/, /[^.\w]Function\s*\(\s*["'`]/];

function* files(dir) {
  for (const name of readdirSync(dir)) {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) yield* files(p);
    else if (p.endsWith(".js")) yield p;
  }
}

let bad = 0;
for (const file of files(new URL("../dist", import.meta.url).pathname)) {
  const text = readFileSync(file, "utf8");
  for (const re of forbidden) {
    const m = re.exec(text);
    if (m) {
      const at = m.index;
      console.error(`${file}: ${re} near: ${text.slice(Math.max(0, at - 80), at + 80)}`);
      bad++;
    }
  }
}
if (bad) {
  console.error(`check-bundle: ${bad} use(s) of eval/Function in the built page`);
  process.exit(1);
}
console.log("check-bundle: no eval or Function constructor in the built page");

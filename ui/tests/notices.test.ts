// The notices the build collects: every production package of the lockfile with its licence texts, no
// development package, the fonts' licence, and a refusal when a shipped package has no licence file.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { projectVersion, thirdPartyNotices } from "../scripts/notices.mjs";

let root = "";
afterEach(() => rmSync(root, { recursive: true, force: true }));

function write(path: string, text: string): void {
  mkdirSync(dirname(join(root, path)), { recursive: true });
  writeFileSync(join(root, path), text);
}

// A checkout with the given lockfile packages; `licensed` ones get a LICENSE file.
function checkout(
  packages: Record<string, { version: string; license?: string; dev?: boolean }>,
  licensed: string[],
): string {
  root = mkdtempSync(join(tmpdir(), "quex-notices-"));
  write("LICENSE", "MIT License\nCopyright (c) The QUEX developers");
  write("native/packaging/licences/OFL-1.1.txt", "SIL OPEN FONT LICENSE Version 1.1");
  write("native/CMakeLists.txt", "project(quex VERSION 3.4.5 LANGUAGES CXX)\n");
  write("ui/package-lock.json", JSON.stringify({ packages: { "": { name: "quex-ui" }, ...packages } }));
  for (const where of licensed) write(`ui/${where}/LICENSE`, `Licence text of ${where}`);
  return join(root, "ui");
}

describe("thirdPartyNotices", () => {
  it("lists the shipped packages with their licence texts, after our own licence", () => {
    const ui = checkout(
      {
        "node_modules/katex": { version: "0.18.4", license: "MIT" },
        "node_modules/outer/node_modules/inner": { version: "2.0.0", license: "ISC" },
        "node_modules/vitest": { version: "4.1.12", license: "MIT", dev: true },
      },
      ["node_modules/katex", "node_modules/outer/node_modules/inner"],
    );
    const text: string = thirdPartyNotices(ui);
    expect(text.indexOf("Copyright (c) The QUEX developers")).toBeLessThan(text.indexOf("inner 2.0.0 (ISC)"));
    expect(text).toContain("Licence text of node_modules/outer/node_modules/inner");
    expect(text).toContain("katex 0.18.4 (MIT)");
    expect(text).toMatch(/KaTeX fonts 0\.18\.4 \(OFL-1\.1\)[\s\S]*SIL OPEN FONT LICENSE Version 1\.1/);
    expect(text).not.toContain("vitest");
    expect(projectVersion(ui)).toBe("3.4.5");
  });

  it("refuses a shipped package without a licence file", () => {
    const ui = checkout({ "node_modules/silent": { version: "1.0.0", license: "MIT" } }, []);
    expect(() => thirdPartyNotices(ui)).toThrow("silent 1.0.0 has no licence file");
  });
});

// The notices the program ships: its own licence, then every library the page bundle is built
// from (the lockfile's production packages, with their licence files) and the formula fonts.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const LICENCE_FILE = /^(licen[cs]e|copying|notice)/i;

function licenceTexts(dir) {
  if (!existsSync(dir)) return [];
  return readdirSync(dir)
    .filter((name) => LICENCE_FILE.test(name))
    .sort()
    .map((name) => readFileSync(join(dir, name), "utf8").trim());
}

/** The lockfile's production packages: name, version, licence field and folder, by name. */
export function productionPackages(uiDir) {
  const lock = JSON.parse(readFileSync(join(uiDir, "package-lock.json"), "utf8"));
  return Object.entries(lock.packages)
    .filter(([where, p]) => where !== "" && !p.dev)
    .map(([where, p]) => ({
      name: where.replace(/^.*node_modules\//, ""),
      version: p.version,
      license: p.license,
      dir: join(uiDir, where),
    }))
    .sort((a, b) => a.name.localeCompare(b.name) || a.version.localeCompare(b.version));
}

function section(title, body) {
  return `${"=".repeat(78)}\n${title}\n${"=".repeat(78)}\n\n${body}\n`;
}

/** The whole notices text. Fails when a package ships no licence text, so none is left out unseen. */
export function thirdPartyNotices(uiDir) {
  const root = join(uiDir, "..");
  const parts = [section("QUEX", readFileSync(join(root, "LICENSE"), "utf8").trim())];
  parts.push(
    "QUEX embeds the following third-party software in its executable (the page it draws\n" +
      "with) and in the HTML files it exports.\n",
  );
  for (const p of productionPackages(uiDir)) {
    const texts = licenceTexts(p.dir);
    if (texts.length === 0) throw new Error(`notices: ${p.name} ${p.version} has no licence file`);
    parts.push(section(`${p.name} ${p.version} (${p.license ?? "see below"})`, texts.join("\n\n")));
  }
  const katex = productionPackages(uiDir).find((p) => p.name === "katex");
  parts.push(
    section(
      `KaTeX fonts${katex ? ` ${katex.version}` : ""} (OFL-1.1)`,
      "The KaTeX_* fonts that draw formulas are licensed under the SIL Open Font License 1.1.\n\n" +
        readFileSync(join(root, "native/packaging/licences/OFL-1.1.txt"), "utf8").trim(),
    ),
  );
  return parts.join("\n");
}

/** The project version, from its one home: the CMake project line. */
export function projectVersion(uiDir) {
  const cmake = readFileSync(join(uiDir, "../native/CMakeLists.txt"), "utf8");
  const m = /project\(\s*quex\s+VERSION\s+([0-9.]+)/.exec(cmake);
  if (!m) throw new Error("no project version in native/CMakeLists.txt");
  return m[1];
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  process.stdout.write(thirdPartyNotices(fileURLToPath(new URL("..", import.meta.url))));
}

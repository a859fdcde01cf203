// The page's layers (folders and top-level modules of src/) and what each may import: the one
// table that ESLint's import rules and tests/layers.test.ts both read. HACKING.md explains it.

const LEAVES = ["pageText", "version", "types"];

/** Each layer, with the other layers it may import. */
export const MAY_IMPORT = {
  main: ["app", "styles"],
  app: ["export", "enhance", "render", "i18n", "shell", "styles", ...LEAVES],
  export: ["enhance", "render", "i18n", "shell", ...LEAVES],
  enhance: ["render", "i18n", "shell", ...LEAVES],
  render: ["i18n", ...LEAVES],
  i18n: LEAVES,
  shell: [],
  pageText: [],
  version: [],
  types: [],
};

/** The layers that are folders of src/, each with the layers it must not import. */
export function forbiddenImports() {
  const folders = ["app", "export", "enhance", "render", "i18n"];
  const all = [...Object.keys(MAY_IMPORT), "styles"];
  return Object.fromEntries(
    folders.map((layer) => [layer, all.filter((other) => other !== layer && !MAY_IMPORT[layer].includes(other))]),
  );
}

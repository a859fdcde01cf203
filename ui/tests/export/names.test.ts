// Export file names: the base name the HTML, PDF and Word files are named after.
import { describe, expect, it } from "vitest";
import { exportBaseName } from "../../src/export/names";

describe("exportBaseName", () => {
  const cases: [file: string | null, base: string][] = [
    ["notes.md", "notes"],
    ["Notes.MD", "Notes.MD"],
    ["report.markdown", "report.markdown"],
    ["draft.Md", "draft.Md"],
    ["archive.md.md", "archive.md"],
    ["readme.mdown", "readme.mdown"],
    ["周报.md", "周报"],
    ["md", "md"],
    [".md", ".md"],
    ["..md", "..md"],
    ["....md", "....md"],
    [".notes.md", ".notes"],
    ["", "document"],
    [null, "document"],
  ];
  for (const [file, base] of cases) {
    it(`${file ?? "no file"} → ${base}`, () => {
      expect(exportBaseName(file)).toBe(base);
    });
  }
});

// Export file names: the base name rule and the names of the three files.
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
    [null, "document"],
  ];
  for (const [file, base] of cases) {
    it(`${file ?? "no file"} → ${base}.html, ${base}.pdf, ${base}.docx`, () => {
      expect(exportBaseName(file)).toBe(base);
      expect(["html", "pdf", "docx"].map((ext) => `${exportBaseName(file)}.${ext}`)).toEqual(
        ["html", "pdf", "docx"].map((ext) => `${base}.${ext}`),
      );
    });
  }
});

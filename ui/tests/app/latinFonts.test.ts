// The document's Latin fonts cut to those present: a family drawn like a family no system has is
// missing (on a CJK desktop it would be drawn with a CJK font).
import { describe, expect, it } from "vitest";
import { presentFamilies } from "../../src/app/latinFonts";

// Widths as a Chinese desktop draws them: what it lacks comes out in its CJK font, 240 px wide.
const DRAWN: Record<string, number> = { '"DejaVu Sans"': 250, '"Liberation Sans"': 247.5, "-apple-system": 240 };
const width = (family: string) => DRAWN[family] ?? 240;

describe("presentFamilies", () => {
  it("keeps the families drawn otherwise than a missing one, in order, and asks for keywords unquoted", () => {
    const asked: string[] = [];
    const present = presentFamilies(
      ["-apple-system", "Segoe UI", "Liberation Sans", "Arial", "DejaVu Sans"],
      (f) => (asked.push(f), width(f)),
    );
    expect(present).toEqual(["Liberation Sans", "DejaVu Sans"]);
    expect(asked).toContain("-apple-system");
    expect(asked).toContain('"Segoe UI"');
  });

  it("finds none when the system draws every family alike", () => {
    expect(presentFamilies(["Segoe UI", "Arial"], () => 240)).toEqual([]);
  });
});

import { describe, expect, it, vi } from "vitest";
import { diagramSource, renderMarkdown } from "../../src/render";
import { rendered } from "./helpers";

// A code block whose text is "boom" makes the render throw, as a fault anywhere in the
// pipeline would.
vi.mock(import("../../src/render/code"), async (importOriginal) => {
  const real = await importOriginal();
  return {
    ...real,
    renderCode: (text: string, info: string) => {
      if (text === "boom") throw new RangeError("Maximum call stack size exceeded");
      return real.renderCode(text, info);
    },
  };
});
vi.spyOn(console, "error").mockImplementation(() => {});

const TOO_DEEP = "```\nboom\n```\n";

describe("parser failures", () => {
  it("show the document as its escaped text, with the failure as the reason", async () => {
    const text = "<b>x</b> & y\n" + TOO_DEEP;
    const r = await rendered(text);
    expect(r.fallback).toMatchObject({ kind: "error", message: expect.stringMatching(/call stack/i) });
    expect(r.root.children).toHaveLength(1);
    expect(r.root.firstElementChild?.tagName).toBe("PRE");
    expect(r.root.textContent).toBe(text);
    expect([r.headings, r.mermaidCount, r.diagnostics.map((d) => d.severity)]).toEqual([[], 0, ["error"]]);
  });

  it("leave later renders intact, footnotes and headings included", async () => {
    await renderMarkdown("```mermaid\nbefore\n```");
    const failed = await renderMarkdown("Ref[^1]\n\n# Title One\n\n[^1]: Note.\n\n" + TOO_DEEP);
    expect(failed.fallback?.kind).toBe("error");
    const after = await rendered("# Again\n\nText[^a]\n\n[^a]: Fine.");
    expect(after.headings).toEqual([{ level: 1, text: "Again", id: "again" }]);
    expect(after.root.querySelector("sup a")?.textContent).toBe("1");
    expect(after.root.querySelector("#footnote-a")?.textContent).toContain("Fine.");
    expect(diagramSource(0)).toBeNull();
  });

  it("absorbs formula errors and unknown languages without diagnostics", async () => {
    const r = await renderMarkdown("$\\frac{$\n\n```nosuchlang\nx\n```");
    expect(r.diagnostics).toEqual([]);
    expect(r.html).toContain("katex-error");
  });
});

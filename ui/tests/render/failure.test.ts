import { describe, expect, it } from "vitest";
import { diagramSource, renderMarkdown } from "../../src/render";
import { rendered } from "./helpers";

// Ten thousand nested quotes overflow the parser's recursion: a parser failure.
const TOO_DEEP = ">".repeat(10_000) + " deep\n";

describe("parser failures", () => {
  it("make the render reject, and nothing else", async () => {
    await expect(renderMarkdown(TOO_DEEP)).rejects.toThrow();
  });

  it("leave later renders intact, footnotes and headings included", async () => {
    await renderMarkdown("```mermaid\nbefore\n```");
    await expect(renderMarkdown("Ref[^1]\n\n# Title One\n\n[^1]: Note.\n\n" + TOO_DEEP)).rejects.toThrow();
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

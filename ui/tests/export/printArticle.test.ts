// Printing on paper: the print dialog is asked while the print layout is up, and the screen comes back after.
import { afterEach, describe, expect, it, vi } from "vitest";
import { pageFacilities, printArticle, type ExportSource } from "../../src/export/actions";
import { PRINTING_CLASS, PRINT_ROOT_CLASS } from "../../src/export/pdf/printToPdf";
import { createShellClient } from "../../src/shell";
import { FakeBridge } from "../app/fakes";

afterEach(() => vi.restoreAllMocks());

function source(
  answer: () => unknown,
  desktop = true,
): { src: ExportSource; seen: { layout: boolean; copy: string }[]; bridge: FakeBridge } {
  const seen: { layout: boolean; copy: string }[] = [];
  const bridge = new FakeBridge(
    {},
    {
      print_document: () => {
        seen.push({
          layout: document.documentElement.classList.contains(PRINTING_CLASS),
          copy: document.querySelector(`.${PRINT_ROOT_CLASS}`)?.textContent ?? "",
        });
        return answer();
      },
    },
  );
  const article = document.createElement("article");
  article.innerHTML = "<h1>Title</h1><p>On paper</p>";
  const shell = createShellClient(bridge);
  return {
    src: {
      state: { doc: { name: "a.md", content: "" }, pastedText: null, renderResult: null, lang: "en" },
      article,
      shell: desktop ? shell : { ...shell, invoke: shell.invoke, isDesktop: false },
      setStatus: () => {},
    },
    seen,
    bridge,
  };
}

describe("printArticle", () => {
  const answers: { what: string; answer: () => unknown }[] = [
    { what: "printed", answer: () => true },
    { what: "cancelled", answer: () => false },
    {
      what: "failed",
      answer: () => {
        throw new Error("printing failed: no printer");
      },
    },
  ];
  for (const { what, answer } of answers) {
    it(`asks the print dialog on the print layout and gives the screen back (${what})`, async () => {
      vi.spyOn(console, "error").mockImplementation(() => {});
      const { src, seen } = source(answer);
      await printArticle(src);
      expect(seen).toEqual([{ layout: true, copy: "TitleOn paper" }]);
      expect(document.documentElement.classList.contains(PRINTING_CLASS)).toBe(false);
      expect(document.querySelector(`.${PRINT_ROOT_CLASS}`)).toBeNull();
    });
  }

  it("uses the browser's printing outside the shell", async () => {
    const print = vi.spyOn(pageFacilities, "print").mockImplementation(() => {});
    const { src, bridge } = source(() => true, false);
    await printArticle(src);
    expect(print).toHaveBeenCalledTimes(1);
    expect(bridge.calls).toEqual([]);
  });
});

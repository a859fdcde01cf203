import { describe, expect, it } from "vitest";
import { calloutTypes } from "../../src/render";
import { rendered } from "./helpers";

describe("callout types", () => {
  it("has the five types with their icons and labels", () => {
    expect(Object.entries(calloutTypes).map(([k, v]) => `${k} ${v.icon} ${v.label}`)).toEqual([
      "note ℹ️ Note",
      "tip 💡 Tip",
      "warning ⚠️ Warning",
      "caution ⛔ Caution",
      "important ❗ Important",
    ]);
  });
});

describe("callouts in a render", () => {
  const cases = [
    { name: "marker alone", md: "> [!NOTE]", cls: "callout callout-note", title: "ℹ️ Note", body: "" },
    {
      name: "lower-case type with title",
      md: "> [!warning] Careful",
      cls: "callout callout-warning",
      title: "⚠️ Careful",
      body: "",
    },
    {
      name: "title, empty line, body",
      md: "> [!NOTE] Title\n>\n> Body",
      cls: "callout callout-note",
      title: "ℹ️ Title",
      body: '<p data-line="3">Body</p>',
    },
    {
      name: "type word in any case, title padded with tabs",
      md: ">[!Note]\t Title \t",
      cls: "callout callout-note",
      title: "ℹ️ Title",
      body: "",
    },
    {
      name: "title, then body lines with markup right under it",
      md: "> [!NOTE] *x* y\n> Press <kbd>F</kbd>\n> now\n>\n> More",
      cls: "callout callout-note",
      title: "ℹ️ x y",
      body: '<p>Press <kbd>F</kbd>\nnow</p>\n<p data-line="5">More</p>',
    },
    {
      name: "CRLF line ends",
      md: "> [!CAUTION]\r\n> body\r\n",
      cls: "callout callout-caution",
      title: "⛔ Caution",
      body: "<p>body</p>",
    },
    {
      name: "body line right under the marker",
      md: "> [!TIP]\n> Body.",
      cls: "callout callout-tip",
      title: "💡 Tip",
      body: "<p>Body.</p>",
    },
    {
      name: "markup in the title and the body",
      md: "> [!NOTE] *Title*\n> Press <kbd>F</kbd> or `x`.",
      cls: "callout callout-note",
      title: "ℹ️ Title",
      body: "<p>Press <kbd>F</kbd> or <code>x</code>.</p>",
    },
    {
      name: "a list interrupts the title",
      md: "> [!IMPORTANT] Steps\n> - one",
      cls: "callout callout-important",
      title: "❗ Steps",
      body: '<ul data-line="2">\n<li data-line="2">one</li>\n</ul>',
    },
  ];
  it.each(cases)("$name", async ({ md, cls, title, body }) => {
    const { root } = await rendered(md);
    const box = root.querySelector(".callout");
    expect(box?.getAttribute("class")).toBe(cls);
    expect(box?.querySelector(".callout-title")?.textContent).toBe(title);
    expect(box?.querySelector(".callout-body")?.innerHTML.trim()).toBe(body);
    expect(root.querySelector("blockquote")).toBeNull();
  });

  it.each([
    ["unknown type", "> [!INFO]", "[!INFO]"],
    ["two spaces after the quote mark", ">  [!NOTE]", "[!NOTE]"],
    ["nested in another quote", "> > [!NOTE]", "[!NOTE]"],
    ["the marker not on the quote's first line", "> text\n> [!NOTE]", "text\n[!NOTE]"],
  ])("stays a block quote: %s", async (_name, md, text) => {
    const { root } = await rendered(md);
    expect(root.querySelector(".callout")).toBeNull();
    expect(root.querySelector("blockquote")?.textContent?.trim()).toBe(text);
  });

  it("leaves the syntax shown in code as written", async () => {
    const { root } = await rendered(
      "```\n> [!NOTE]\n```\n\n~~~\n> [!TIP] Hint\n~~~\n\n    > [!WARNING]\n\n`> [!NOTE]`",
    );
    expect(Array.from(root.querySelectorAll("code")).map((c) => c.textContent)).toEqual([
      "> [!NOTE]",
      "> [!TIP] Hint",
      "> [!WARNING]",
      "> [!NOTE]",
    ]);
    expect(root.querySelector(".callout")).toBeNull();
  });

  it("reads a literal internal-looking marker as text", async () => {
    const { root } = await rendered("> 📌CALLOUT:FOO|bar");
    expect(root.querySelector(".callout")).toBeNull();
    expect(root.querySelector("blockquote")?.textContent?.trim()).toBe("📌CALLOUT:FOO|bar");
  });

  it("keeps a marker line indented in a list item as written", async () => {
    const { root } = await rendered("- item\n\n  > [!NOTE]\n  > x");
    expect(root.querySelector(".callout")).toBeNull();
    expect(root.querySelector("li blockquote")?.textContent).toContain("[!NOTE]");
  });
});

import { describe, expect, it } from "vitest";
import { calloutTypes, expandCallouts, markCallouts } from "../../src/render/callouts";
import { rendered } from "./helpers";

describe("markCallouts", () => {
  it.each([
    ["> [!tip]", "> 📌CALLOUT:TIP|Tip"],
    ["> [!WARNING] Read this", "> 📌CALLOUT:WARNING|Read this"],
    [">[!Note]\t Title \t", "> 📌CALLOUT:NOTE|Title"],
    ["> [!caution]   ", "> 📌CALLOUT:CAUTION|Caution"],
    ["text\n> [!important]\n> body", "text\n> 📌CALLOUT:IMPORTANT|Important\n> body"],
    ["> [!NOTE]\r\n> body", "> 📌CALLOUT:NOTE|Note\r\n> body"],
    // Not markers: unknown type, two spaces, deeper quote, indented, not at the line start.
    ["> [!INFO]", "> [!INFO]"],
    [">  [!NOTE]", ">  [!NOTE]"],
    ["> > [!NOTE]", "> > [!NOTE]"],
    ["  > [!NOTE]", "  > [!NOTE]"],
    ["- > [!NOTE]", "- > [!NOTE]"],
    // White space after "]" never reaches into the next line.
    ["> [!NOTE]\nnext", "> 📌CALLOUT:NOTE|Note\nnext"],
  ])("%j → %j", (input, output) => {
    expect(markCallouts(input)).toBe(output);
  });
});

describe("expandCallouts", () => {
  it("replaces a marked quote, keeping title and body HTML as written", () => {
    const html = "<blockquote>\n<p>📌CALLOUT:TIP|A &amp; B</p>\n<p>Body</p>\n</blockquote>\nafter";
    expect(expandCallouts(html)).toBe(
      '<div class="callout callout-tip"><div class="callout-title">💡 A &amp; B</div>' +
        '<div class="callout-body">\n<p>Body</p>\n</div></div>\nafter',
    );
  });

  it("takes the marker paragraph's first line as the title and the lines under it as the body", () => {
    const html = "<blockquote>\n<p>📌CALLOUT:NOTE|<em>x</em> y\nPress <kbd>F</kbd>\nnow</p>\n<p>More</p>\n</blockquote>";
    expect(expandCallouts(html)).toBe(
      '<div class="callout callout-note"><div class="callout-title">ℹ️ <em>x</em> y</div>' +
        '<div class="callout-body">\n<p>Press <kbd>F</kbd>\nnow</p>\n<p>More</p>\n</div></div>',
    );
  });

  it("stops at a quote without an end", () => {
    const open = "<blockquote><p>📌CALLOUT:NOTE|x</p>".repeat(3);
    expect(expandCallouts(open)).toBe(open);
  });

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
    { name: "lower-case type with title", md: "> [!warning] Careful", cls: "callout callout-warning", title: "⚠️ Careful", body: "" },
    { name: "title, empty line, body", md: "> [!NOTE] Title\n>\n> Body", cls: "callout callout-note", title: "ℹ️ Title", body: "<p>Body</p>" },
    { name: "literal marker of an unknown type", md: "> 📌CALLOUT:FOO|bar", cls: "callout callout-foo", title: "ℹ️ bar", body: "" },
    { name: "body line right under the marker", md: "> [!TIP]\n> Body.", cls: "callout callout-tip", title: "💡 Tip", body: "<p>Body.</p>" },
    { name: "markup in the title and the body", md: "> [!NOTE] *Title*\n> Press <kbd>F</kbd> or `x`.", cls: "callout callout-note", title: "ℹ️ Title", body: "<p>Press <kbd>F</kbd> or <code>x</code>.</p>" },
    { name: "a list interrupts the title", md: "> [!IMPORTANT] Steps\n> - one", cls: "callout callout-important", title: "❗ Steps", body: "<ul>\n<li>one</li>\n</ul>" },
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
  ])("stays a block quote: %s", async (_name, md, text) => {
    const { root } = await rendered(md);
    expect(root.querySelector(".callout")).toBeNull();
    expect(root.querySelector("blockquote")?.textContent?.trim()).toBe(text);
  });

  it("rewrites a marker line inside a fenced code block too", async () => {
    const { root } = await rendered("```\n> [!NOTE]\n```");
    expect(root.querySelector("code")?.textContent).toBe("> 📌CALLOUT:NOTE|Note");
  });

  it("keeps a marker line indented in a list item as written", async () => {
    const { root } = await rendered("- item\n\n  > [!NOTE]\n  > x");
    expect(root.querySelector(".callout")).toBeNull();
    expect(root.querySelector("li blockquote")?.textContent).toContain("[!NOTE]");
  });
});

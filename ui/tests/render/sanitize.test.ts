import { describe, expect, it } from "vitest";
import markdownIt from "markdown-it";
import { renderMarkdown } from "../../src/render";
import hostile from "../../../testdata/hostile.md?raw";
import { attributes, fragment, rendered } from "./helpers";

const cases = hostile.split(/^%%%%\n/m).map((md) => md.trim());

const FORBIDDEN_TAGS = [
  "script",
  "iframe",
  "object",
  "embed",
  "form",
  "style",
  "meta",
  "base",
  "link",
  "noscript",
  "foreignobject",
  "animate",
  "set",
];
const URL_ATTRS = ["href", "src", "xlink:href", "action", "formaction", "data", "srcdoc", "values", "to"];

/** Everything in a rendered fragment that could run script when the HTML is shown. */
function executableParts(root: Element | DocumentFragment): string[] {
  const found: string[] = [];
  for (const el of Array.from(root.querySelectorAll("*"))) {
    const tag = el.localName.toLowerCase();
    // A template's content is inert until cloned, but look inside anyway.
    if (el instanceof HTMLTemplateElement) found.push(...executableParts(el.content));
    if (FORBIDDEN_TAGS.includes(tag)) found.push(`<${tag}>`);
    for (const attr of Array.from(el.attributes)) {
      const name = attr.name.toLowerCase();
      const value = attr.value.replace(/[\s\u0000-\u001f]/g, "").toLowerCase();
      if (name.startsWith("on")) found.push(`${tag}[${name}]`);
      if (URL_ATTRS.includes(name) && /^(javascript|vbscript|data):/.test(value))
        found.push(`${tag}[${name}=${value}]`);
      if (name === "style" && value.includes("javascript:")) found.push(`${tag}[style]`);
    }
  }
  return found;
}

describe("hostile input", () => {
  it.each(cases.map((md, i) => [i + 1, md.slice(0, 50).replace(/\n/g, " "), md]))(
    "case %i is neutralised: %s",
    async (_n, _title, md) => {
      const { root } = await rendered(String(md));
      expect(executableParts(root)).toEqual([]);
    },
  );

  it("the check finds what the parser alone lets through", () => {
    const bare = fragment(markdownIt({ html: true }).render(hostile));
    expect(executableParts(bare)).toEqual(
      expect.arrayContaining([
        "<script>",
        "<iframe>",
        "img[onerror]",
        "<style>",
        "a[href=javascript:window.__pwned=1]",
      ]),
    );
  });

  it("the whole file is neutralised at once", async () => {
    const { root } = await rendered(hostile.replaceAll("%%%%\n", "\n"));
    expect(executableParts(root)).toEqual([]);
  });

  it("keeps details, data- attributes and harmless markup", async () => {
    const { root } = await rendered(cases[15] ?? "");
    const details = root.querySelector("details");
    expect(details?.hasAttribute("open")).toBe(true);
    expect(details?.querySelector("summary")?.textContent).toBe("More");
    expect(root.querySelector("[data-note]")?.getAttribute("data-note")).toBe("kept");
    expect(root.querySelector("[data-mermaid]")?.getAttribute("data-mermaid")).toBe("7");
  });

  it("keeps the text of links whose address it drops, and safe addresses", async () => {
    const { root } = await rendered(
      '[bad](javascript:alert(1)) [good](https://example.org/a?b=1) <a href="#x" target="_blank">frag</a>',
    );
    const links = Array.from(root.querySelectorAll("a"));
    expect(links.map((a) => [a.textContent, a.getAttribute("href"), a.getAttribute("target")])).toEqual([
      ["bad", null, null],
      ["good", "https://example.org/a?b=1", null],
      ["frag", "#x", "_blank"],
    ]);
  });

  it("KaTeX commands that make links or HTML leave nothing clickable", async () => {
    const { root } = await rendered(cases[18] ?? "");
    expect(root.querySelectorAll(".katex").length).toBe(6);
    expect(root.querySelector("a, [href], [data-onclick], #x, .evil")).toBeNull();
  });

  it("keeps KaTeX markup: classes, inline styles and the MathML part", async () => {
    const { root } = await rendered("$\\frac{a}{b}$");
    expect(root.querySelector(".katex > .katex-mathml > math")).not.toBeNull();
    expect(root.querySelector(".katex-html .mfrac")).not.toBeNull();
    expect(root.querySelector(".katex-html [style*='height']")).not.toBeNull();
  });

  it("keeps a raw table wrapper's class and inline SVG drawing", async () => {
    const r = await renderMarkdown(
      '<div class="table-wrap"><table><tr><td>1</td></tr></table></div>\n\n<svg viewBox="0 0 10 10"><circle cx="5" cy="5" r="4" fill="red"/></svg>',
    );
    expect(r.html).toContain('<div class="table-wrap">');
    expect(r.html).toContain('<circle cx="5" cy="5" r="4" fill="red"></circle>');
  });

  it.each([
    ['<img id="images" src="x.png">', "images"],
    ['<img name="getElementById" src="x.png">', "getElementById"],
    ['<img name="cookie" src="x.png"><img id="body" src="y.png">', "cookie", "body"],
    ['<form name="cookie"><input name="attributes"></form>', "cookie", "attributes"],
    ['<embed id="forms" src="x">', "forms"],
    ['<object id="title" data="x"></object><iframe name="links"></iframe>', "title", "links"],
    ['<a id="location" href="#x">x</a><a id="scripts" href="#y">y</a>', "location", "scripts"],
    ['## Images <img name="images" src="x.png">', "images"],
    [
      '<div id="quex">x</div><span name="webkit">y</span><img name="__quexEmit" src="x.png">',
      "quex",
      "webkit",
      "__quexEmit",
    ],
    ['<math><mi id="cookie">x</mi></math><svg><g id="forms"></g></svg>', "cookie", "forms"],
  ])("%s: only a heading may keep the id or name %s", async (md, ...names) => {
    const { root } = await rendered(md);
    const named = names.flatMap((n) => Array.from(root.querySelectorAll(`[id="${n}"], [name="${n}"]`)));
    expect(named.filter((el) => !/^h[1-6]$/.test(el.localName)).map((el) => el.outerHTML)).toEqual([]);
  });

  it.each([
    { md: '<h2 id="images">x</h2>', id: "images", name: null },
    { md: '<h3 id="cookie" name="cookie">x</h3>', id: "cookie", name: null },
    { md: '<h2 id="toString">x</h2>', id: null, name: null },
    { md: '<h2 id="quex">x</h2>', id: null, name: null },
    { md: '<h2 id="webkit">x</h2>', id: null, name: null },
    { md: '<h2 id="a&quot; onclick=&quot;x">x</h2>', id: 'a" onclick="x', name: null },
  ])("a raw heading $md keeps id $id, name $name", async ({ md, id, name }) => {
    const { root } = await rendered(md);
    const heading = root.querySelector("h2, h3");
    expect([heading?.getAttribute("id") ?? null, heading?.getAttribute("name") ?? null]).toEqual([id, name]);
  });
});

describe("harmless raw HTML", () => {
  it("keeps unknown and custom elements, their content and their plain attributes", async () => {
    const { root } = await rendered(
      '<Warning level="high">\n*bar*\n</Warning>\n\nFoo <responsive-image src="foo.jpg" data-x="1"></responsive-image> <b2 data="foo">b</b2>',
    );
    expect(root.querySelector("warning")?.outerHTML).toBe('<warning level="high">\n*bar*\n</warning>');
    expect(attributes(root.querySelector("responsive-image"))).toEqual({ src: "foo.jpg", "data-x": "1" });
    expect(attributes(root.querySelector("b2"))).toEqual({ data: "foo" });
  });

  // DOMPurify itself keeps popover and slot on every element.
  it("drops from them what acts: handlers, script addresses, focus, editing, keys, namespaced names", async () => {
    const md =
      '<x-foo onclick="x()" onpointerdown="x()" href="javascript:alert(1)" src=" javascript:1" contenteditable autofocus accesskey="k" ' +
      'popover xlink:href="javascript:1" slot="s" foo="bar">t</x-foo> <blink onmouseover="x()" formaction="javascript:1" kept="yes">b</blink>';
    const { root } = await rendered(md);
    expect(attributes(root.querySelector("x-foo"))).toEqual({ popover: "", slot: "s", foo: "bar" });
    expect(attributes(root.querySelector("blink"))).toEqual({ kept: "yes" });
    expect(executableParts(root)).toEqual([]);
  });

  it("takes no SVG or MathML element for an unknown one", async () => {
    const { root } = await rendered(
      '<svg><set attributeName="onmouseover" to="alert(1)"/><x-foo a="1">in svg</x-foo><warning>w</warning></svg> <math><warning>m</warning></math>',
    );
    expect(root.querySelector("set, x-foo, warning")).toBeNull();
    expect(root.textContent).toContain("in svg");
  });

  it("keeps the attributes of <pre> that cannot run", async () => {
    const { root } = await rendered(
      '<pre language="haskell" onclick="x()" contenteditable lang="en" data-src="javascript:1"><code>main</code></pre>',
    );
    expect(attributes(root.querySelector("pre"))).toEqual({
      language: "haskell",
      lang: "en",
      "data-src": "javascript:1",
    });
  });

  it("keeps a blank first line of a raw <pre> through the sanitizer and the page's parser", async () => {
    const { root } = await rendered("<pre>\n\nfirst line blank\n</pre>");
    expect(root.querySelector("pre")?.textContent).toBe("\nfirst line blank\n");
  });

  it("keeps comments and CDATA (a comment to the HTML parser), not comments holding markup", async () => {
    const { html } = await rendered(
      "a <!-- note --> b <!-- <img src=x onerror=alert(1)> --> c <![CDATA[ x < y ]]> d\n\n<!-- leading -->",
    );
    expect(html).toBe('<p data-line="1">a <!-- note --> b  c <!--[CDATA[ x < y ]]--> d</p>\n<!-- leading -->');
  });

  it("keeps the line breaks of a title", async () => {
    const { root } = await rendered("[t][r]\n\n[r]: /u '\nfirst\nsecond\n'");
    expect(root.querySelector("a")?.getAttribute("title")).toBe("\nfirst\nsecond\n");
  });

  it("writes a tag that would swallow what follows as text, in raw HTML only", async () => {
    const { root } = await rendered(
      "The <title> tag, <script>window.__pwned = 1</script>, `<style>` and <IFRAME src=x>.\n\n## After",
    );
    expect(root.querySelector("title, script, style, iframe")).toBeNull();
    expect(root.textContent).toContain(
      "The <title> tag, <script>window.__pwned = 1</script>, <style> and <IFRAME src=x>.",
    );
    expect(root.querySelector("h2")?.textContent).toBe("After");
  });
});

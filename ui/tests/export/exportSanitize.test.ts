// The exported body's last check against hostile documents, and the file's style element that cannot end early.
import { describe, expect, it } from "vitest";
import { sanitizeExportBody } from "../../src/export/exportSanitize";
import { htmlDocument } from "../../src/export/html";

// Everything in a parsed file that could run: scripts, handlers, script URLs, frames, forms.
function runnableParts(doc: Document): string[] {
  const found: string[] = [];
  for (const el of Array.from(doc.querySelectorAll("*"))) {
    if (
      ["script", "iframe", "object", "embed", "form", "base", "meta"].includes(el.localName) &&
      el.closest("head") === null
    ) {
      found.push(`<${el.localName}>`);
    }
    for (const attr of Array.from(el.attributes)) {
      if (/^on/i.test(attr.name)) found.push(`${el.localName}[${attr.name}]`);
      if (/^\s*(?:javascript|vbscript):/i.test(attr.value)) found.push(`${el.localName}[${attr.name}=${attr.value}]`);
      if (attr.name === "srcdoc" || attr.name === "formaction") found.push(`${el.localName}[${attr.name}]`);
    }
  }
  return found;
}

function parse(body: string): Document {
  return new DOMParser().parseFromString(`<!doctype html><body>${body}</body>`, "text/html");
}

// [what, hostile body, a selector the clean part still matches]
const HOSTILE: [string, string, string][] = [
  ["image error handler", '<img src="data:image/png;base64,AA" onerror="alert(1)">', "img[src^='data:']"],
  ["script link", '<p><a href="javascript:alert(1)">x</a></p>', "p > a"],
  ["upper-case and spaced script link", '<a href="  JaVaScRiPt:alert(1)">x</a><em>kept</em>', "em"],
  ["script inside a drawing", '<svg><script>alert(1)</script><circle r="1"></circle></svg>', "svg circle"],
  [
    "script in a diagram label",
    "<svg><foreignObject><div><script>alert(1)</script><p>label</p></div></foreignObject></svg>",
    "svg foreignObject p",
  ],
  ["script link in a drawing", '<svg><a xlink:href="javascript:alert(1)"><text>t</text></a></svg>', "svg text"],
  [
    "animated script link",
    '<svg><a><animate attributeName="href" values="javascript:alert(1)"></animate><text>t</text></a></svg>',
    "svg text",
  ],
  ["drawing handler", '<svg onload="alert(1)"><rect onclick="alert(1)" width="1"></rect></svg>', "svg rect"],
  ["style that ends early in a drawing", "<svg><style></style><img src=x onerror=alert(1)></style></svg><b>b</b>", "b"],
  ["frame with its own document", '<iframe srcdoc="<script>alert(1)</script>"></iframe><i>i</i>', "i"],
  [
    "form with a script action",
    '<form action="javascript:alert(1)"><button formaction="javascript:alert(1)">go</button></form><u>u</u>',
    "u",
  ],
  [
    "MathML namespace confusion",
    "<math><mtext><table><mglyph><style><img src=x onerror=alert(1)></style></mglyph></table></mtext></math><s>s</s>",
    "s",
  ],
  ["base that redirects links", '<base href="javascript:alert(1)//"><a href="#x">x</a>', "a[href='#x']"],
  ["refresh to a script", '<meta http-equiv="refresh" content="0;url=javascript:alert(1)"><p>p</p>', "p"],
];

describe("sanitizeExportBody against hostile documents", () => {
  for (const [what, body, kept] of HOSTILE) {
    it(`${what}: nothing runs, the harmless part stays`, () => {
      const clean = parse(sanitizeExportBody(body));
      expect(runnableParts(clean)).toEqual([]);
      expect(clean.querySelector(kept)).not.toBeNull();
    });
  }

  it("keeps a diagram's own style sheet and drops a page-level one", () => {
    const clean = parse(
      sanitizeExportBody('<style>body{display:none}</style><svg><style>.n{fill:red}</style><g class="n"></g></svg>'),
    );
    expect(Array.from(clean.querySelectorAll("style"), (s) => [s.namespaceURI, s.textContent])).toEqual([
      ["http://www.w3.org/2000/svg", ".n{fill:red}"],
    ]);
  });

  it("keeps formulas, diagrams with HTML labels, check boxes and images as written", () => {
    const body =
      '<span class="katex"><span class="katex-html" aria-hidden="true"><span class="mord mathnormal" style="margin-right:0.1em;">x</span></span></span>' +
      '<svg viewBox="0 0 10 10"><g marker-end="url(#m)"><foreignObject width="5" height="5"><div style="display: table-cell;"><span class="nodeLabel"><p>A</p></span></div></foreignObject></g></svg>' +
      '<ul><li><input type="checkbox" disabled="" checked=""> done</li></ul><p><img alt="p" src="data:image/png;base64,AA"></p>';
    expect(sanitizeExportBody(body)).toBe(body);
  });
});

describe("ids and names in the exported body", () => {
  it("keeps a heading's anchor named like a document property and drops the same name on an image or form", () => {
    const out = sanitizeExportBody(
      '<h2 id="images">Images</h2><img id="images" src="data:,x"><form name="cookie"></form><a id="links">x</a>',
    );
    const template = document.createElement("template");
    template.innerHTML = out;
    expect(template.content.querySelector("h2")?.id).toBe("images");
    expect(template.content.querySelector("img")?.hasAttribute("id")).toBe(false);
    expect(template.content.querySelector("a")?.hasAttribute("id")).toBe(false);
    expect(out).not.toContain("cookie");
  });
});

describe("the file's style element", () => {
  it("cannot be ended by the stylesheet it holds", () => {
    const text = htmlDocument("t", 'p::after{content:"</style><script>alert(1)</script>"} p{color:red}', "<p>x</p>");
    const doc = new DOMParser().parseFromString(text, "text/html");
    expect(doc.querySelectorAll("script")).toHaveLength(0);
    expect(doc.querySelectorAll("style")).toHaveLength(1);
    expect(doc.body.textContent).toBe("x");
  });
});

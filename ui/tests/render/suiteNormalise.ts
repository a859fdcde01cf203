// The conformance suites' comparison: HTML parsed into a DOM and written back in one canonical
// form, so that our output, the bare parser's and the expected HTML compare alike. Our own
// framing (source lines, heading ids, the code block's frame, label, copy button and colouring) is taken off.

const BLOCK = new Set([
  "address",
  "article",
  "aside",
  "blockquote",
  "body",
  "caption",
  "center",
  "col",
  "colgroup",
  "dd",
  "details",
  "dialog",
  "dir",
  "div",
  "dl",
  "dt",
  "fieldset",
  "figcaption",
  "figure",
  "footer",
  "form",
  "frame",
  "frameset",
  "h1",
  "h2",
  "h3",
  "h4",
  "h5",
  "h6",
  "head",
  "header",
  "hr",
  "html",
  "iframe",
  "legend",
  "li",
  "link",
  "main",
  "menu",
  "menuitem",
  "nav",
  "noframes",
  "ol",
  "optgroup",
  "option",
  "p",
  "param",
  "pre",
  "script",
  "search",
  "section",
  "source",
  "style",
  "summary",
  "table",
  "tbody",
  "td",
  "textarea",
  "tfoot",
  "th",
  "thead",
  "title",
  "tr",
  "track",
  "ul",
]);

const VOID = new Set([
  "area",
  "base",
  "br",
  "col",
  "embed",
  "hr",
  "img",
  "input",
  "link",
  "meta",
  "source",
  "track",
  "wbr",
]);

// HTML white space only: "\s" would also take the no-break space that "&nbsp;" stands for.
const SPACE_RUN = /[ \t\n\r\f]+/g;

const URL_ATTRS = new Set(["href", "src"]);

/**
 * An address as the browser follows it: characters outside printable ASCII percent-encoded as
 * UTF-8 ("/föö" and "/f%C3%B6%C3%B6" lead to the same place).
 */
function canonicalUrl(url: string): string {
  return url.replace(/[^\x21-\x7e]/gu, (c) => encodeURIComponent(c));
}

function escapeText(text: string): string {
  return text.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");
}

function escapeValue(text: string): string {
  return escapeText(text).replaceAll('"', "&quot;");
}

/** Our framing taken off in place: the tree then looks as a plain CommonMark renderer writes it. */
function unframe(root: Element): void {
  for (const block of Array.from(root.querySelectorAll("[data-line]"))) block.removeAttribute("data-line");
  for (const heading of Array.from(root.querySelectorAll("h1, h2, h3, h4, h5, h6"))) heading.removeAttribute("id");
  for (const frame of Array.from(root.querySelectorAll("div.code-block"))) {
    const pre = frame.querySelector(":scope > pre");
    if (pre) frame.replaceWith(pre);
    else frame.remove();
  }
  for (const code of Array.from(root.querySelectorAll("pre > code"))) {
    const classes = (code.getAttribute("class") ?? "")
      .split(/\s+/)
      .filter((c) => c !== "" && c !== "hljs" && c !== "language-");
    if (classes.length > 0) code.setAttribute("class", classes.join(" "));
    else code.removeAttribute("class");
    // Colouring compares by text: the spans go, their text stays. Our frame leaves out the final
    // line break, which a pre does not show; it is taken off everywhere.
    const text = code.textContent ?? "";
    if (code.querySelector("span[class^='hljs-'], span[class*=' hljs-']") || text.endsWith("\n")) {
      code.textContent = text.endsWith("\n") ? text.slice(0, -1) : text;
    }
  }
}

function isBlock(node: Node | null): boolean {
  return node !== null && node.nodeType === Node.ELEMENT_NODE && BLOCK.has((node as Element).localName);
}

function serialise(node: Node, inPre: boolean): string {
  switch (node.nodeType) {
    case Node.TEXT_NODE: {
      let text = node.nodeValue ?? "";
      if (inPre) return escapeText(text);
      text = text.replace(SPACE_RUN, " ");
      const parent = node.parentNode;
      const parentIsBlock = parent === null || parent.nodeType !== Node.ELEMENT_NODE || isBlock(parent);
      const after = node.previousSibling;
      if ((after === null && parentIsBlock) || isBlock(after) || after?.nodeName === "BR")
        text = text.replace(/^ /, "");
      if ((node.nextSibling === null && parentIsBlock) || isBlock(node.nextSibling)) text = text.replace(/ $/, "");
      return escapeText(text);
    }
    case Node.COMMENT_NODE:
      return `<!--${node.nodeValue ?? ""}-->`;
    case Node.ELEMENT_NODE: {
      const el = node as Element;
      const tag = el.localName;
      const attrs = Array.from(el.attributes)
        .map((a) => `${a.name}="${escapeValue(URL_ATTRS.has(a.name) ? canonicalUrl(a.value) : a.value)}"`)
        .sort()
        .map((a) => ` ${a}`)
        .join("");
      if (VOID.has(tag)) return `<${tag}${attrs}>`;
      const content = el instanceof HTMLTemplateElement ? el.content : el;
      const pre =
        inPre || tag === "pre" || tag === "textarea" || tag === "listing" || tag === "xmp" || tag === "plaintext";
      const inner = Array.from(content.childNodes)
        .map((c) => serialise(c, pre))
        .join("");
      return `<${tag}${attrs}>${inner}</${tag}>`;
    }
    default:
      return "";
  }
}

/** The canonical form of an HTML fragment: attributes sorted, white space between blocks dropped. */
export function normaliseHtml(html: string): string {
  const root = document.createElement("div");
  root.innerHTML = html;
  unframe(root);
  return Array.from(root.childNodes)
    .map((c) => serialise(c, false))
    .join("");
}

// The text of `node` with a space wherever a block or a line break separates words.
function spacedText(node: Node): string {
  if (node.nodeType === Node.TEXT_NODE) return node.nodeValue ?? "";
  if (node.nodeType !== Node.ELEMENT_NODE) return "";
  const el = node as Element;
  const content = el instanceof HTMLTemplateElement ? el.content : el;
  const inner = Array.from(content.childNodes).map(spacedText).join("");
  const alt = el.localName === "img" ? ` ${el.getAttribute("alt") ?? ""} ` : "";
  return isBlock(el) || el.localName === "br" ? ` ${inner}${alt} ` : inner + alt;
}

/** The words of an HTML fragment's text, in order; blocks never run together. */
export function htmlWords(html: string): string[] {
  const root = document.createElement("div");
  root.innerHTML = html;
  unframe(root);
  return spacedText(root)
    .split(SPACE_RUN)
    .filter((w) => w !== "");
}

/**
 * The words of `expected` that `actual` lacks: each expected word must appear in the actual
 * text after the previous one (as part of a longer word too, since escaped tags may join words).
 */
export function lostWords(expected: string, actual: string): string[] {
  const text = htmlWords(actual).join(" ");
  const lost: string[] = [];
  let at = 0;
  for (const word of htmlWords(expected)) {
    const found = text.indexOf(word, at);
    if (found < 0) lost.push(word);
    else at = found + word.length;
  }
  return lost;
}

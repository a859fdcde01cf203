// The diagram guard: CSS escapes as the tokenizer reads them, whatever could fetch however it is
// spelled, and what drawing keeps.
import { describe, expect, it } from "vitest";
import { decodeCssEscapes, fetchingParts, guardDiagramSource } from "../../src/enhance/diagramGuard";

const BASE = "quex://app/index.html";
const R = "https://t.test/a.png";

describe("decodeCssEscapes", () => {
  // [case, text, decoded in a string, decoded outside one]
  const cases: [string, string, string, string][] = [
    ["hex, then the one space it ends with", "\\75 rl(", "url(", "url("],
    ["six hex digits need no space", "\\000075rl(", "url(", "url("],
    ["no more than six hex digits", "\\0000751", "u1", "u1"],
    ["a tab ends the hex", "ht\\9 tps", "ht\ttps", "ht\ttps"],
    ["a tab, a newline or a form feed after the hex is eaten", "\\75\trl\\75\nrl\\75\frl", "urlurlurl", "urlurlurl"],
    ["CRLF after the hex counts as one white space", "\\75\r\nrl", "url", "url"],
    ["only one white space is eaten", "\\75  rl", "u rl", "u rl"],
    [
      "zero, a surrogate and past U+10FFFF are U+FFFD",
      "\\0 \\d800 \\110000 ",
      "\ufffd\ufffd\ufffd",
      "\ufffd\ufffd\ufffd",
    ],
    ["the last code point", "\\10FFFF", "\u{10ffff}", "\u{10ffff}"],
    ["any other character stands for itself", "u\\rl\\28\\\\", "url(\\", "url(\\"],
    ["an escaped line break goes only in a string", "a\\\nb\\\r\nc", "abc", "a\\\nb\\\r\nc"],
  ];
  it.each(cases)("%s", (_name, text, inString, outside) => {
    expect(decodeCssEscapes(text)).toBe(inString);
    expect(decodeCssEscapes(text, false)).toBe(outside);
  });
});

describe("fetchingParts", () => {
  // [case, text, what could fetch]
  const cases: [string, string, string[]][] = [
    ["url", `background-image:url(${R})`, ["url("]],
    ["a tab escaped in the address", "classDef x background-image:url(ht\\9 tps://127.0.0.1:8443/x)", ["url("]],
    ["escaped letter", `u\\rl(${R})`, ["url("]],
    ["hex escape and its space", `\\75 rl(${R})`, ["url("]],
    ["six-digit hex escape", `\\000075rl(${R})`, ["url("]],
    ["escaped capitals", `\\55 RL(${R})`, ["url("]],
    ["capitals", `BACKGROUND:URL(${R})`, ["url("]],
    ["escaped parenthesis", `url\\28 ${R})`, ["url("]],
    ["a comment in the name", `u/**/rl(${R})`, ["url("]],
    ["a comment in the argument", `url(/**/"${R}")`, ["url("]],
    ["quoted addresses in image-set", `image-set("${R}" 1x, '${R}' 2x)`, ["image-set("]],
    ["-webkit-image-set", `-webkit-image-set(url(${R}) 1x)`, ["-webkit-image-set(", "url("]],
    ["image()", `list-style-image: image("${R}")`, ["image("]],
    ["src()", `src("${R}")`, ["src("]],
    ["import with a string", `@import "${R}";`, ["@import"]],
    ["escaped import", `@\\69mport '${R}'`, ["@import"]],
    ["whatever the address: relative and in-page", "fill:url(#g); background:url(pics/a.png)", ["url("]],
    ["the engine's own entity", `background:#117;rl(${R})`, ["url("]],
    ["the engine's entity for the parenthesis", `background:url#40;${R})`, ["url("]],
    ["HTML entities", `background:&#x75;rl&lpar;${R})`, ["url("]],
    ["an entity encoded twice", `background:&amp;#117;rl(${R})`, ["url("]],
    ["JSON escape", `"actorFontFamily": "x;background:\\u0075rl(${R})"`, ["url("]],
    ["YAML escaped line break and indent", `themeCSS: "a { background: u\\\n    rl(${R}) }"`, ["url("]],
    ["JSON escape, then CSS escape", `"x": "u\\\\72l(${R})"`, ["url("]],
    ["actor icon", `properties A: {"icon": "${R}"}`, [R]],
    [
      "actor icon with a JSON-escaped tab",
      `properties A: {"icon": "ht\\ttps://t.test/a.png"}`,
      ["ht\ttps://t.test/a.png"],
    ],
    ["image shape", `A@{ img: "${R}", label: "x" }`, [R]],
    ["an image shape over several lines", `A@{\n  shape: image\n  img: '${R}'\n}`, [R]],
    ["a local image shape", `A@{ img: "pics/a.png" }`, []],
    ["a plain link is no fetch", `click A href "${R}"`, []],
    ["image words in a label are no property", `A["Docker image: ${R}"] --> B[icon: ${R}]`, []],
    ["words that only look alike", "curl(x) imageset(y) urls url (x) mail@important.test", []],
    ["plain styles", "classDef x fill:#f9f,stroke:#333,stroke-width:4px", []],
  ];
  it.each(cases)("%s", (_name, text, expected) => {
    expect(fetchingParts(text, BASE)).toEqual(expected);
  });
});

describe("guardDiagramSource", () => {
  // [case, source, guarded source, what still could fetch]
  const cases: [string, string, string, string[]][] = [
    [
      "leaves a clean definition alone",
      "graph TD\n  A --> B\n  classDef x fill:#f9f,stroke:#333",
      "graph TD\n  A --> B\n  classDef x fill:#f9f,stroke:#333",
      [],
    ],
    [
      "defuses one declaration of a classDef and keeps the others",
      `stateDiagram-v2\n  classDef bad fill:#f00,background-image:url(${R}),color:white\n  class S bad`,
      "stateDiagram-v2\n  classDef bad fill:#f00,background-image:none,color:white\n  class S bad",
      [],
    ],
    [
      "defuses an address with an escaped tab",
      "stateDiagram-v2\n  classDef x background-image:url(ht\\9 tps://127.0.0.1:8443/x)\n  [*] --> S:::x",
      "stateDiagram-v2\n  classDef x background-image:none\n  [*] --> S:::x",
      [],
    ],
    [
      "defuses an escaped style declaration",
      `graph TD\n  A\n  style A border-image:u\\72l(${R}) 30 round;`,
      "graph TD\n  A\n  style A border-image:none",
      [],
    ],
    [
      "defuses a relative address too",
      "block-beta\n  a\n  style a background:url(a.png)",
      "block-beta\n  a\n  style a background:none",
      [],
    ],
    [
      "defuses a link style",
      `graph TD\n  A-->B\n  linkStyle 0 stroke:url(${R}#p),stroke-width:2px`,
      "graph TD\n  A-->B\n  linkStyle 0 stroke:none,stroke-width:2px",
      [],
    ],
    [
      "drops a declaration without a plain property name",
      `block-beta\n  a\n  style a fill:#fff,url(${R})`,
      "block-beta\n  a\n  style a fill:#fff",
      [],
    ],
    [
      "drops actor properties naming a remote icon",
      `sequenceDiagram\n  participant A\n  properties A: {"icon": "${R}"}\n  A->>A: hi`,
      "sequenceDiagram\n  participant A\n\n  A->>A: hi",
      [],
    ],
    [
      "drops a C4 style update",
      `C4Context\n  Person(p, "P")\n  UpdateElementStyle(p, $bgColor="url(${R})")`,
      'C4Context\n  Person(p, "P")\n',
      [],
    ],
    [
      "refuses a url in a label",
      'graph TD\n  A["background:url(pics/a.png)"]',
      'graph TD\n  A["background:url(pics/a.png)"]',
      ["url("],
    ],
    ["refuses an escaped url in a label", `graph TD\n  A["\\75 rl(${R})"]`, `graph TD\n  A["\\75 rl(${R})"]`, ["url("]],
    ["refuses an image shape", `graph TD\n  A@{ img: "${R}" }`, `graph TD\n  A@{ img: "${R}" }`, [R]],
    [
      "refuses an init directive over several lines",
      `%%{init: {"sequence": {\n  "actorFontFamily": "x;background:url(${R})"}}}%%\nsequenceDiagram\n  A->>B: hi`,
      `%%{init: {"sequence": {\n  "actorFontFamily": "x;background:url(${R})"}}}%%\nsequenceDiagram\n  A->>B: hi`,
      ["url("],
    ],
    [
      "drops an unclosed quote to the end of the line",
      `graph TD\n  A\n  style A fill:#fff,"x:url(${R})`,
      "graph TD\n  A\n  style A fill:#fff",
      [],
    ],
    [
      "refuses what defusing leaves: a class named like a function",
      "graph TD\n  classDef url(x) fill:#fff",
      "graph TD\n  classDef url(x) fill:#fff",
      ["url("],
    ],
  ];
  it.each(cases)("%s", (_name, source, guarded, blocked) => {
    expect(guardDiagramSource(source, BASE)).toEqual({ source: guarded, blocked });
  });
});

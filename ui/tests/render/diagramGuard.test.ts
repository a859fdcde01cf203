// The diagram guard: remote images named by a definition, however spelled, and what drawing keeps.
import { describe, expect, it } from "vitest";
import { guardDiagramSource, remoteReferences } from "../../src/render/diagramGuard";

const BASE = "quex://app/index.html";
const R = "https://t.test/a.png";

describe("remoteReferences", () => {
  // [case, text, remote addresses found]
  const cases: [string, string, string[]][] = [
    ["url", `background-image:url(${R})`, [R]],
    ["quoted url with spaces", `background: url( "${R}" ) no-repeat`, [R]],
    ["upper case", `BACKGROUND:URL(${R.toUpperCase()})`, [R.toUpperCase()]],
    ["image-set with strings", `content: image-set("${R}" 1x, "b.png" 2x)`, [R]],
    ["-webkit-image-set", `-webkit-mask-image: -webkit-image-set(url(${R}) 1x)`, [R]],
    ["cross-fade", `background: cross-fade(url(a.png), url(${R}), 50%)`, [R]],
    ["image()", `list-style-image: image("${R}")`, [R]],
    ["element() and src()", `background: src("${R}"), element(#x)`, [R]],
    ["import", `@import "${R}";`, [R]],
    ["CSS hex escape", `background:u\\72l(${R})`, [R]],
    ["CSS escape with space and escaped slashes", `background:\\75 rl(https:\\2f\\2ft.test/a.png)`, ["https://t.test/a.png"]],
    ["CSS comment inside", `border-image: url/**/(${R})`, [R]],
    ["HTML entity", `background:&#117;rl(${R})`, [R]],
    ["the engine's own entity", `background:#117;rl(${R})`, [R]],
    ["JSON escape", `"icon": "\\u0068ttps://t.test/a.png"`, [R]],
    ["YAML escape", `themeCSS: "\\x75rl(${R})"`, [R]],
    ["actor icon", `properties A: {"icon": "${R}"}`, [R]],
    ["image shape", `A@{ img: "${R}", label: "x" }`, [R]],
    ["relative, in-page and data references", "fill:url(#g); background:url(pics/a.png); b:url(data:image/png;base64,AA)", []],
    ["a protocol-relative reference stays on the page's scheme", "background:url(//t.test/a.png)", []],
    ["a plain link is no fetch", `click A href "${R}"`, []],
    ["image words in a label are no property", `A["Docker image: ${R}"] --> B[icon: ${R}]`, []],
    ["an image shape over several lines", `A@{\n  shape: image\n  img: '${R}'\n}`, [R]],
    ["words that only look alike", "curl(x) imageset(y) urls", []],
  ];
  it.each(cases)("%s", (_name, text, expected) => {
    expect(remoteReferences(text, BASE)).toEqual(expected);
  });
});

describe("guardDiagramSource", () => {
  // [case, source, guarded source, remote addresses left]
  const cases: [string, string, string, string[]][] = [
    ["leaves a clean definition alone", "graph TD\n  A --> B\n  classDef x fill:#f9f,stroke:#333", "graph TD\n  A --> B\n  classDef x fill:#f9f,stroke:#333", []],
    [
      "defuses one declaration of a classDef and keeps the others",
      `stateDiagram-v2\n  classDef bad fill:#f00,background-image:url(${R}),color:white\n  class S bad`,
      "stateDiagram-v2\n  classDef bad fill:#f00,background-image:none,color:white\n  class S bad",
      [],
    ],
    ["defuses an escaped style declaration", `graph TD\n  A\n  style A border-image:u\\72l(${R}) 30 round;`, "graph TD\n  A\n  style A border-image:none", []],
    ["defuses a link style", `graph TD\n  A-->B\n  linkStyle 0 stroke:url(${R}#p),stroke-width:2px`, "graph TD\n  A-->B\n  linkStyle 0 stroke:none,stroke-width:2px", []],
    [
      "drops a declaration without a plain property name",
      `block-beta\n  a\n  style a fill:#fff,url(${R})`,
      "block-beta\n  a\n  style a fill:#fff",
      [],
    ],
    ["drops actor properties naming a remote icon", `sequenceDiagram\n  participant A\n  properties A: {"icon": "${R}"}\n  A->>A: hi`, "sequenceDiagram\n  participant A\n\n  A->>A: hi", []],
    ["drops a C4 style update", `C4Context\n  Person(p, "P")\n  UpdateElementStyle(p, $bgColor="url(${R})")`, 'C4Context\n  Person(p, "P")\n', []],
    ["refuses a remote image in a label", `graph TD\n  A["background:url(${R})"]`, `graph TD\n  A["background:url(${R})"]`, [R]],
    ["refuses an image shape", `graph TD\n  A@{ img: "${R}" }`, `graph TD\n  A@{ img: "${R}" }`, [R]],
    [
      "refuses an init directive over several lines",
      `%%{init: {"sequence": {\n  "actorFontFamily": "x;background:url(${R})"}}}%%\nsequenceDiagram\n  A->>B: hi`,
      `%%{init: {"sequence": {\n  "actorFontFamily": "x;background:url(${R})"}}}%%\nsequenceDiagram\n  A->>B: hi`,
      [R],
    ],
  ];
  it.each(cases)("%s", (_name, source, guarded, remote) => {
    expect(guardDiagramSource(source, BASE)).toEqual({ source: guarded, remote });
  });
});

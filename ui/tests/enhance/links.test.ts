// Link clicks: the decision by href, the confirmation text, and what the handler does with each.
import { describe, expect, it } from "vitest";
import {
  handleContentClick,
  linkAction,
  shownDomain,
  type LinkAction,
  type LinkServices,
} from "../../src/enhance/links";
import { wording } from "../../src/i18n";

describe("shownDomain", () => {
  const cases: [string, string][] = [
    ["mailto:someone@example.com", "mailto:someone@example.com"],
    ["mailto:a@b.c/d", "mailto:a@b.c"],
  ];
  it.each(cases)("%s shows %s", (href, domain) => {
    expect(shownDomain(href)).toBe(domain);
  });
});

const refused = (href: string): LinkAction => ({
  kind: "refused",
  notice: `已阻止无法确定目标站点的链接：\n${JSON.stringify(href)}`,
});

describe("linkAction", () => {
  const long = `https://example.com/${"x".repeat(120)}`;
  const manyBreaks = `https://bank.example.com${"\n".repeat(40)}@evil.example/x`;
  const cases: [string, string, ReturnType<typeof linkAction>][] = [
    [
      "https link",
      "https://example.com/p",
      {
        kind: "external",
        url: "https://example.com/p",
        prompt: "打开外部链接？\n目标域名：example.com\nhttps://example.com/p",
      },
    ],
    [
      "upper-case scheme and host",
      "HTTPS://Example.COM",
      {
        kind: "external",
        url: "https://example.com/",
        prompt: "打开外部链接？\n目标域名：example.com\nhttps://example.com/",
      },
    ],
    [
      "mailto",
      "mailto:a@b.c",
      { kind: "external", url: "mailto:a@b.c", prompt: "打开外部链接？\n目标域名：mailto:a@b.c\nmailto:a@b.c" },
    ],
    [
      "long address cut to 100 characters",
      long,
      { kind: "external", url: long, prompt: `打开外部链接？\n目标域名：example.com\n${long.slice(0, 100)}` },
    ],
    // The site that opens is the one named, with the user part shown apart.
    [
      "user part before the host",
      "https://bank.example.com@evil.example/",
      {
        kind: "external",
        url: "https://bank.example.com@evil.example/",
        prompt:
          "打开外部链接？\n目标域名：evil.example\n用户名：bank.example.com\nhttps://bank.example.com@evil.example/",
      },
    ],
    [
      "user and password",
      "http://me:secret@host.example/",
      {
        kind: "external",
        url: "http://me:secret@host.example/",
        prompt: "打开外部链接？\n目标域名：host.example\n用户名：me:…\nhttp://me:secret@host.example/",
      },
    ],
    [
      "non-ASCII host shows its punycode",
      "https://Bücher.example/a",
      {
        kind: "external",
        url: "https://xn--bcher-kva.example/a",
        prompt: "打开外部链接？\n目标域名：bücher.example（xn--bcher-kva.example）\nhttps://xn--bcher-kva.example/a",
      },
    ],
    [
      "percent-encoded host is decoded",
      "https://%65vil.example/",
      {
        kind: "external",
        url: "https://evil.example/",
        prompt: "打开外部链接？\n目标域名：evil.example\nhttps://evil.example/",
      },
    ],
    ["line breaks before the host", manyBreaks, refused(manyBreaks.slice(0, 100))],
    [
      "tab before the host",
      "https://bank.example.com\t@evil.example/",
      refused("https://bank.example.com\t@evil.example/"),
    ],
    [
      "backslash before the host",
      "https://bank.example.com\\@evil.example/",
      refused("https://bank.example.com\\@evil.example/"),
    ],
    ["space in the host", "https://bank example.com/", refused("https://bank example.com/")],
    ["control character in the path", "https://example.com/a\u0001", refused("https://example.com/a\u0001")],
    ["no host", "https://", refused("https://")],
    [
      "extra slashes are read past, and the site named is the one opened",
      "https:///evil.example",
      {
        kind: "external",
        url: "https://evil.example/",
        prompt: "打开外部链接？\n目标域名：evil.example\nhttps://evil.example/",
      },
    ],
    ["unparsable", "https://exa[mple.com/", refused("https://exa[mple.com/")],
    ["anchor", "#intro", { kind: "anchor", id: "intro" }],
    ["encoded anchor stays encoded", "#%E6%A6%82%E8%BF%B0", { kind: "anchor", id: "%E6%A6%82%E8%BF%B0" }],
    ["bare #", "#", { kind: "anchor", id: "" }],
    ["relative file", "other.md", { kind: "local", href: "other.md" }],
    ["relative file with a fragment", "docs/b.md#setup", { kind: "local", href: "docs/b.md#setup" }],
    ["absolute file", "/etc/passwd", { kind: "local", href: "/etc/passwd" }],
    ["file scheme", "file:///etc/hosts", { kind: "local", href: "file:///etc/hosts" }],
    ["FILE scheme in capitals", "FILE:///etc/hosts", { kind: "local", href: "FILE:///etc/hosts" }],
    ["leading space is not a scheme", " https://x.y", { kind: "local", href: " https://x.y" }],
    [
      "javascript scheme",
      "javascript:alert(1)",
      { kind: "refused", notice: "不支持打开此类链接：\njavascript:alert(1)" },
    ],
    ["another scheme", "ftp://x.test/a", { kind: "refused", notice: "不支持打开此类链接：\nftp://x.test/a" }],
    ["a drive letter reads as a scheme", "C:/x.md", { kind: "refused", notice: "不支持打开此类链接：\nC:/x.md" }],
    ["no href", "", { kind: "refused", notice: "不支持打开此类链接：\n" }],
  ];
  it.each(cases)("%s", (_name, href, expected) => {
    expect(linkAction(href, wording("zh"))).toEqual(expected);
  });
  it("words the confirmation and the notices in the reader's language", () => {
    const en = wording("en");
    expect(linkAction("https://u@x.test/p", en)).toMatchObject({
      prompt: "Open external link?\nTarget domain: x.test\nUser name: u\nhttps://u@x.test/p",
    });
    expect(linkAction("tel:123", en)).toMatchObject({ notice: "This kind of link is not opened: \ntel:123" });
    expect(linkAction("https://a b.test", wording("de"))).toMatchObject({
      notice: expect.stringMatching(/^Link blockiert/),
    });
  });
});

function fakeServices(answer: boolean, openResult: Promise<unknown> = Promise.resolve(null)) {
  const log: string[] = [];
  const target = document.createElement("h2");
  target.id = "intro";
  target.scrollIntoView = (options?: boolean | ScrollIntoViewOptions) =>
    void log.push(`scroll ${JSON.stringify(options)}`);
  const services: LinkServices = {
    confirm: (text) => (log.push(`confirm ${text}`), answer),
    alert: (text) => void log.push(`alert ${text}`),
    openExternal: (url) => (log.push(`open ${url}`), openResult),
    elementById: (id) => (id === target.id ? target : null),
    followLocal: (href, newWindow) => void log.push(`follow ${href}${newWindow ? " in a new window" : ""}`),
  };
  return { log, services };
}

function click(html: string, selector: string, services: LinkServices, init: MouseEventInit = {}): MouseEvent {
  const root = document.createElement("article");
  root.innerHTML = html;
  const event = new MouseEvent("click", { bubbles: true, cancelable: true, ...init });
  root.addEventListener("click", (e) => handleContentClick(e, wording("zh"), services));
  root.querySelector(selector)?.dispatchEvent(event);
  return event;
}

describe("handleContentClick", () => {
  it("opens a confirmed external link through the host", async () => {
    const { log, services } = fakeServices(true);
    const event = click('<p><a href="https://example.com/x"><b>go</b></a></p>', "b", services);
    expect(event.defaultPrevented).toBe(true);
    expect(log).toEqual([
      "confirm 打开外部链接？\n目标域名：example.com\nhttps://example.com/x",
      "open https://example.com/x",
    ]);
  });

  it("does nothing more when the confirmation is declined", () => {
    const { log, services } = fakeServices(false);
    const event = click('<a href="mailto:a@b.c">m</a>', "a", services);
    expect(event.defaultPrevented).toBe(true);
    expect(log).toEqual(["confirm 打开外部链接？\n目标域名：mailto:a@b.c\nmailto:a@b.c"]);
  });

  it("shows the host's failure text in an alert", async () => {
    const { log, services } = fakeServices(true, Promise.reject("打开链接失败: 不支持的协议"));
    click('<a href="https://example.com">x</a>', "a", services);
    await new Promise((r) => setTimeout(r, 0));
    expect(log.at(-1)).toBe("alert 打开链接失败: 不支持的协议");
  });

  it("hands an in-page target to the viewer's jump and ignores a missing one", () => {
    const { log, services } = fakeServices(true);
    click('<a href="#intro">i</a>', "a", services);
    click('<a href="#nowhere">n</a>', "a", services);
    expect(log).toEqual(["follow #intro"]);
  });

  it("hands links to local paths to the viewer, in a new window on a Ctrl+click, and refuses other schemes", () => {
    const { log, services } = fakeServices(true);
    const events = [
      click('<a href="other.md">o</a>', "a", services),
      click('<a href="docs/b.md#x">o</a>', "a", services, { ctrlKey: true }),
      click('<a href="tel:1">o</a>', "a", services),
    ];
    expect(events.map((e) => e.defaultPrevented)).toEqual([true, true, true]);
    expect(log).toEqual(["follow other.md", "follow docs/b.md#x in a new window", "alert 不支持打开此类链接：\ntel:1"]);
  });

  it("takes image-map areas and SVG links through the same gate", () => {
    const { log, services } = fakeServices(false);
    const area = click(
      '<map name="m"><area href="https://evil.example/a" shape="rect" coords="0,0,9,9"></map>',
      "area",
      services,
    );
    const svg = click(
      '<svg><a href="https://evil.example/b"><text>t</text></a><a xlink:href="https://evil.example/c"><rect></rect></a></svg>',
      "text",
      services,
    );
    const xlink = click('<svg><a xlink:href="https://evil.example/c"><rect></rect></a></svg>', "rect", services);
    expect([area, svg, xlink].map((e) => e.defaultPrevented)).toEqual([true, true, true]);
    expect(log).toEqual([
      "confirm 打开外部链接？\n目标域名：evil.example\nhttps://evil.example/a",
      "confirm 打开外部链接？\n目标域名：evil.example\nhttps://evil.example/b",
      "confirm 打开外部链接？\n目标域名：evil.example\nhttps://evil.example/c",
    ]);
  });

  it("leaves clicks outside links alone", () => {
    const { log, services } = fakeServices(true);
    const event = click("<p><span>plain</span></p>", "span", services);
    expect(event.defaultPrevented).toBe(false);
    expect(log).toEqual([]);
  });
});

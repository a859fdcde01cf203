// Emoji shortcodes: known names become their emoji, as github.com shows them (cmark-gfm itself
// leaves them as text); unknown names, emoticons, code and addresses stay as written.
import { describe, expect, it } from "vitest";
import { rendered } from "./helpers";

interface Case {
  name: string;
  md: string;
  /** The paragraph's (or first block's) text after rendering. */
  text: string;
}

const CASES: Case[] = [
  { name: "known names, +1 included", md: "Nice :+1: and :tada:!", text: "Nice 👍 and 🎉!" },
  { name: "names with digits, underscores and dashes", md: ":100: :white_check_mark: :-1:", text: "💯 ✅ 👎" },
  { name: "an unknown name stays", md: "a :not_an_emoji_name: b", text: "a :not_an_emoji_name: b" },
  { name: "the closing colon of an unknown name opens a known one", md: "x:nope:tada:", text: "x:nope🎉" },
  { name: "text emoticons stay", md: "ok :) :-( ;)", text: "ok :) :-( ;)" },
  { name: "upper case is not a name", md: ":TADA: :Tada:", text: ":TADA: :Tada:" },
  { name: "in emphasis and link text", md: "*:smile:* [go :rocket:](https://x.org)", text: "😄 go 🚀" },
  { name: "a time of day stays", md: "at 10:30:45 sharp", text: "at 10:30:45 sharp" },
];

describe("emoji shortcodes", () => {
  for (const c of CASES) {
    it(c.name, async () => {
      const { root } = await rendered(c.md);
      expect(root.querySelector("p")?.textContent).toBe(c.text);
    });
  }

  it("is never applied inside code spans, code blocks, raw code elements or math", async () => {
    const md = "`:tada:` <code>:tada:</code> <kbd>:tada:</kbd> $:tada:$\n\n```\n:tada:\n```\n\n    :tada:\n";
    const { root } = await rendered(md);
    expect(root.textContent).not.toContain("🎉");
    expect(root.querySelectorAll("code")[0]?.textContent).toBe(":tada:");
    expect(root.querySelector("pre")?.textContent).toContain(":tada:");
  });

  it("leaves link addresses and the text of bare addresses alone", async () => {
    const md = "[a](https://x.org/:tada:/) <https://x.org/:smile:/> https://x.org/:rocket:/ and :tada:";
    const { root } = await rendered(md);
    const links = Array.from(root.querySelectorAll("a"));
    expect(links.map((a) => a.getAttribute("href"))).toEqual([
      "https://x.org/:tada:/",
      "https://x.org/:smile:/",
      "https://x.org/:rocket:/",
    ]);
    expect(links.map((a) => a.textContent)).toEqual(["a", "https://x.org/:smile:/", "https://x.org/:rocket:/"]);
    expect(root.querySelector("p")?.textContent?.endsWith("and 🎉")).toBe(true);
  });

  it("works in headings, table cells and list items", async () => {
    const { root } = await rendered("# Party :tada:\n\n- :bug: fixed\n\n| a |\n|---|\n| :warning: |\n");
    expect(root.querySelector("h1")?.textContent).toContain("Party 🎉");
    expect(root.querySelector("li")?.textContent).toBe("🐛 fixed");
    expect(root.querySelector("td")?.textContent).toBe("⚠️");
  });
});

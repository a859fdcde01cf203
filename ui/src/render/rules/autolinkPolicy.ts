// An autolink or bare address the viewer could not open ("<irc:…>", "<made-up:…>", "ftp://…") is
// its text, not a link that leads nowhere; http(s) and mailto ones, and every other link, stay links.
import type { MarkdownIt, StateCore } from "markdown-it";

const OPENABLE = /^(?:https?|mailto):/i;

function unlinkUnopenable(state: StateCore): void {
  for (const block of state.tokens) {
    const children = block.children;
    if (block.type !== "inline" || !children) continue;
    let open = -1;
    for (let i = 0; i < children.length; i++) {
      const token = children[i];
      if (
        token.type === "link_open" &&
        (token.markup === "autolink" || token.markup === "linkify") &&
        !OPENABLE.test(String(token.attrGet("href") ?? ""))
      )
        open = i;
      else if (token.type === "link_close" && open >= 0) {
        children.splice(i, 1);
        children.splice(open, 1);
        i -= 2;
        open = -1;
      }
    }
  }
}

export function autolinkPolicyRules(md: MarkdownIt): void {
  md.core.ruler.after("linkify", "autolink_policy", unlinkUnopenable);
}

// The addresses of links and images the parser writes, held to the sanitizer's own policy here,
// so that HTML made only by the viewer's rules needs no sanitizing: an address that could run
// (javascript:, a data: link) loses its attribute, as the sanitizer would take it off.
import type { MarkdownIt, StateCore, Token } from "markdown-it";

// The sanitizer's (DOMPurify's) allowed addresses, and the white space it ignores in them.
const ALLOWED = /^(?:(?:(?:f|ht)tps?|mailto|tel|callto|sms|cid|xmpp|matrix):|[^a-z]|[a-z+.-]+(?:[^a-z+.\-:]|$))/i;
const IGNORED = /[\u0000-\u0020\u00A0\u1680\u180E\u2000-\u2029\u205F\u3000]/g;

/** Whether the sanitizer keeps `address` on a link (`a`) or an image (`img`, where data: is fine). */
export function keepsAddress(address: string, tag: "a" | "img"): boolean {
  if (address === "" || ALLOWED.test(address.replace(IGNORED, ""))) return true;
  return tag === "img" && address.startsWith("data:");
}

function hold(token: Token): void {
  const name = token.type === "image" ? "src" : token.type === "link_open" ? "href" : null;
  if (name === null) return;
  const address = token.attrGet(name);
  if (address === null || keepsAddress(String(address), name === "src" ? "img" : "a")) return;
  token.attrs = (token.attrs ?? []).filter(([attr]) => attr !== name);
}

function holdAddresses(state: StateCore): void {
  for (const block of state.tokens) {
    if (block.type !== "inline" || !block.children) continue;
    for (const token of block.children) hold(token);
  }
}

export function addressPolicyRules(md: MarkdownIt): void {
  md.core.ruler.push("address_policy", holdAddresses);
}

// Bare addresses in text become links as GitHub's engine links them: "www." names, http(s) and
// ftp addresses, and e-mail addresses whose domain ends in a letter (so "name@1.2.3", a package
// version, stays text). markdown-it's own linkify machinery calls this in place of linkify-it.
import type { MarkdownIt } from "markdown-it";

export interface LinkMatch {
  schema: string;
  index: number;
  lastIndex: number;
  raw: string;
  text: string;
  url: string;
}

const SCHEMES = ["http://", "https://", "ftp://"];
const TRAILING = "?!.,:*_~'\"";
// What may stand before "www." or a scheme: the start, white space, or an emphasis mark or "(".
const BEFORE_START = "*_~(";
const SPACE = /\s/u;
const PUNCTUATION = /[\p{P}\p{S}]/u;
const ALNUM = /[A-Za-z0-9]/;
const ALPHA = /[A-Za-z]/;
const LOCAL_PART = /[A-Za-z0-9.+\-_]/;

function isHostChar(char: string): boolean {
  return !SPACE.test(char) && !PUNCTUATION.test(char);
}

/**
 * The length of a domain at the start of `text` (after "www." counting its dot, or after a
 * scheme), or 0 when it is none: host characters, "-", "_" and dots, no "_" in its last two
 * labels, and at least one dot unless `allowShort`.
 */
function domainLength(text: string, allowShort: boolean): number {
  let dots = 0;
  let underscoresBefore = 0;
  let underscores = 0;
  let i = 1;
  for (; i < text.length; i++) {
    const c = text[i] as string;
    if (c === "\\" && i < text.length - 1) i++;
    const d = text[i] as string;
    if (d === "_") underscores++;
    else if (d === ".") {
      underscoresBefore = underscores;
      underscores = 0;
      dots++;
    } else if (d !== "-" && !isHostChar(d)) break;
  }
  if (underscoresBefore > 0 || underscores > 0) return 0;
  return allowShort || dots > 0 ? i : 0;
}

/** Where a link ending at `end` really ends: trailing punctuation, an unmatched ")" and a trailing entity off. */
export function trimLinkEnd(text: string, start: number, end: number): number {
  const lt = text.indexOf("<", start);
  if (lt >= 0 && lt < end) end = lt;
  while (end > start) {
    const last = text[end - 1] as string;
    if (TRAILING.includes(last)) end--;
    else if (last === ";") {
      let at = end - 2;
      while (at > start && ALPHA.test(text[at] as string)) at--;
      end = at < end - 2 && text[at] === "&" ? at : end - 1;
    } else if (last === ")") {
      let open = 0;
      let close = 0;
      for (let i = start; i < end; i++) {
        if (text[i] === "(") open++;
        else if (text[i] === ")") close++;
      }
      if (close <= open) break;
      end--;
    } else break;
  }
  return end;
}

// The end of the address's text from `from`: up to white space or "<".
function runEnd(text: string, from: number): number {
  let end = from;
  while (end < text.length && !SPACE.test(text[end] as string) && text[end] !== "<") end++;
  return end;
}

function startsAfterBoundary(text: string, at: number): boolean {
  if (at === 0) return true;
  const before = text[at - 1] as string;
  return SPACE.test(before) || BEFORE_START.includes(before);
}

function wwwAt(text: string, at: number): LinkMatch | null {
  if (!text.startsWith("www.", at) || !startsAfterBoundary(text, at)) return null;
  if (domainLength(text.slice(at), false) === 0) return null;
  const end = trimLinkEnd(text, at, runEnd(text, at));
  if (end <= at) return null;
  const raw = text.slice(at, end);
  return { schema: "", index: at, lastIndex: end, raw, text: raw, url: `http://${raw}` };
}

function urlAt(text: string, at: number): LinkMatch | null {
  const scheme = SCHEMES.find((s) => text.slice(at, at + s.length).toLowerCase() === s);
  if (!scheme || (at > 0 && ALNUM.test(text[at - 1] as string))) return null;
  const host = at + scheme.length;
  const domain = domainLength(text.slice(host - 1), true);
  if (domain <= 1) return null;
  const end = trimLinkEnd(text, at, runEnd(text, host));
  if (end <= host) return null;
  const raw = text.slice(at, end);
  return { schema: scheme.slice(0, -2), index: at, lastIndex: end, raw, text: raw, url: raw };
}

// An e-mail address around the "@" at `at`, or null.
function emailAround(text: string, at: number): LinkMatch | null {
  let start = at;
  while (start > 0 && LOCAL_PART.test(text[start - 1] as string)) start--;
  if (start === at) return null;
  // "xmpp:name@host" is an address of its own, one the viewer cannot open: it stays text.
  if (text.slice(Math.max(0, start - 5), start).toLowerCase() === "xmpp:") return null;
  const mailto = text.slice(Math.max(0, start - 7), start).toLowerCase() === "mailto:" ? 7 : 0;
  let end = at + 1;
  let dots = 0;
  for (; end < text.length; end++) {
    const c = text[end] as string;
    if (ALNUM.test(c)) continue;
    if (c === "." && end + 1 < text.length && ALNUM.test(text[end + 1] as string)) dots++;
    else if (c !== "-" && c !== "_") break;
  }
  const last = text[end - 1] as string;
  if (end - at < 2 || dots === 0 || (!ALPHA.test(last) && last !== ".")) return null;
  end = trimLinkEnd(text, at, end);
  if (end <= at + 1) return null;
  const raw = text.slice(start - mailto, end);
  return {
    schema: "mailto:",
    index: start - mailto,
    lastIndex: end,
    raw,
    text: raw,
    url: mailto ? raw : `mailto:${raw}`,
  };
}

/** Every address in `text`, in order, none overlapping. */
export function findLinks(text: string): LinkMatch[] {
  const found: LinkMatch[] = [];
  let from = 0;
  for (let at = 0; at < text.length; at++) {
    const c = text.charCodeAt(at);
    let match: LinkMatch | null = null;
    if (c === 0x77 /* w */) match = wwwAt(text, at);
    else if (c === 0x68 || c === 0x48 || c === 0x66 || c === 0x46 /* h H f F */) match = urlAt(text, at);
    else if (c === 0x40 /* @ */) match = emailAround(text, at);
    if (!match || match.index < from) continue;
    found.push(match);
    from = match.lastIndex;
    at = match.lastIndex - 1;
  }
  return found;
}

const MAY_HOLD_LINK = /www\.|:\/\/|@/i;

/** The linkify interface markdown-it calls, answered by `findLinks`. */
const gfmLinkify = {
  pretest: (text: string): boolean => MAY_HOLD_LINK.test(text),
  test: (text: string): boolean => MAY_HOLD_LINK.test(text) && findLinks(text).length > 0,
  match: (text: string): LinkMatch[] | null => {
    const links = findLinks(text);
    return links.length > 0 ? links : null;
  },
  matchAtStart: (text: string): LinkMatch | null => urlAt(text, 0),
};

export function autolinkRules(md: MarkdownIt): void {
  md.set({ linkify: true });
  (md as unknown as { linkify: typeof gfmLinkify }).linkify = gfmLinkify;
}

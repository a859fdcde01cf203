// handleContentClick: what a click on a link in the content does. The web view itself never navigates.
import { hostError, type Wording } from "../i18n";
import { firstChars } from "../pageText";
import { errorText, type ShellClient } from "../shell";

/** What a link's `href` leads to. */
export type LinkAction =
  | { kind: "external"; url: string; prompt: string }
  | { kind: "anchor"; id: string }
  | { kind: "local"; href: string }
  | { kind: "refused"; notice: string };

/** The domain a mail address shows: the text after the scheme's colon, cut at the first "/". */
export function shownDomain(href: string): string {
  const rest = href.replace(/^https?:\/\//, "");
  const slash = rest.indexOf("/");
  return slash < 0 ? rest : rest.slice(0, slash);
}

// URL parsers drop tabs and line breaks and read "\" as "/", so with any of these (or a space)
// before the host the text a reader sees can name another site than the one that opens.
const CONTROL = /[\u0000-\u001f\u007f]/;
const UNCLEAR_AUTHORITY = /[\s\\]/;

/** The authority as written: after "//", up to the path, query or fragment. */
function writtenAuthority(href: string): string {
  const rest = href.slice(href.indexOf(":") + 1).replace(/^\/\//, "");
  const end = rest.search(/[/?#]/);
  return end < 0 ? rest : rest.slice(0, end);
}

/** The host as written, without user part and port, when it has letters outside ASCII. */
function writtenUnicodeHost(href: string): string | null {
  const authority = writtenAuthority(href);
  const host = authority.slice(authority.lastIndexOf("@") + 1).replace(/:\d*$/, "");
  return /[^\u0000-\u007f]/.test(host) ? host.toLowerCase() : null;
}

/** An external address parsed the standard way: what to open and the lines naming its site. */
export interface ExternalAddress {
  /** The parsed address serialised again: what the system is asked to open. */
  url: string;
  /** The site: the parsed host, with the written Unicode form first when it has one. */
  domain: string;
  /** The user part before "@", decoded; "" when there is none. */
  user: string;
}

/** Parses an http(s) or mailto address; null when its site cannot be told for certain. */
export function parseExternal(href: string): ExternalAddress | null {
  if (CONTROL.test(href)) return null;
  const web = /^https?:/i.test(href);
  if (web && UNCLEAR_AUTHORITY.test(writtenAuthority(href))) return null;
  let url: URL;
  try {
    url = new URL(href);
  } catch {
    return null;
  }
  if (!web) return { url: url.href, domain: shownDomain(url.href), user: "" };
  if (url.hostname === "") return null;
  const unicode = writtenUnicodeHost(href);
  const domain = unicode !== null && unicode !== url.hostname ? `${unicode}（${url.hostname}）` : url.hostname;
  const decode = (part: string) => {
    try {
      return decodeURIComponent(part);
    } catch {
      return part;
    }
  };
  const user = url.username || url.password ? decode(url.username) + (url.password ? ":…" : "") : "";
  return { url: url.href, domain, user };
}

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

/** Decides from the `href` exactly as written ("" when there is none), with texts worded by `words`. */
export function linkAction(href: string, words: Pick<Wording, "text">): LinkAction {
  const t = words.text;
  if (/^(?:https?|mailto):/i.test(href)) {
    const address = parseExternal(href);
    if (address === null)
      return { kind: "refused", notice: `${t("unclearLink")}\n${JSON.stringify(firstChars(href, 100))}` };
    const user = address.user === "" ? "" : `\n${t("linkUser")}${address.user}`;
    const prompt = `${t("openLink")}\n${t("targetDomain")}${address.domain}${user}\n${firstChars(address.url, 100)}`;
    return { kind: "external", url: address.url, prompt };
  }
  if (href.startsWith("#")) return { kind: "anchor", id: href.slice(1) };
  // A path on this machine, relative to the document or absolute; any other scheme is refused.
  if (href !== "" && (!SCHEME.test(href) || /^file:/i.test(href))) return { kind: "local", href };
  return { kind: "refused", notice: `${t("linkNotOpened")}\n${href}` };
}

function sayError(words: Pick<Wording, "say">, text: string): string {
  const said = hostError(text);
  return typeof said === "string" ? said : words.say(said);
}

/** The address of a link-like element: `a` (HTML or SVG) and `area`, by href or xlink:href. */
export function linkHref(link: Element): string {
  return link.getAttribute("href") ?? link.getAttributeNS("http://www.w3.org/1999/xlink", "href") ?? "";
}

/** The browser facilities and the command a click uses; tests replace them. */
export interface LinkServices {
  confirm(text: string): boolean;
  alert(text: string): void;
  openExternal(url: string): Promise<unknown>;
  elementById(id: string): Element | null;
  /** Follows a link to a local path, or ("#" and an id) into the content shown; `newWindow` for a middle click or Ctrl+click. */
  followLocal(href: string, newWindow: boolean): void;
}

/** The page's own facilities, opening external links through `shell` and local ones by `followLocal`. */
export function pageLinkServices(
  shell: Pick<ShellClient, "invoke">,
  followLocal: LinkServices["followLocal"],
): LinkServices {
  return {
    confirm: (text) => window.confirm(text),
    alert: (text) => window.alert(text),
    openExternal: (url) => shell.invoke("open_external", { url }),
    elementById: (id) => document.getElementById(id),
    followLocal,
  };
}

/**
 * The content element's click handler: external links open in the system browser after a
 * confirmation, "#" links to an element of the content and links to local paths go to the
 * viewer, links of any other scheme are refused with a notice. Clicks outside links are left alone.
 */
export function handleContentClick(
  event: MouseEvent,
  words: Pick<Wording, "text" | "say">,
  services: LinkServices,
): void {
  const target = event.target;
  // Every link-like element goes through the same gate: an image map's area, or an SVG link,
  // left to the web view would start a connection before anyone confirmed it.
  const link = target instanceof Element ? target.closest("a, area") : null;
  if (link === null) return;
  event.preventDefault();
  const action = linkAction(linkHref(link), words);
  switch (action.kind) {
    case "external":
      if (!services.confirm(action.prompt)) return;
      services.openExternal(action.url).catch((e: unknown) => services.alert(sayError(words, errorText(e))));
      return;
    case "anchor":
      // The viewer jumps, so that the heading stays put while the content above it settles.
      if (services.elementById(action.id) !== null) services.followLocal(`#${action.id}`, false);
      return;
    case "local":
      services.followLocal(action.href, event.button === 1 || event.ctrlKey || event.metaKey);
      return;
    case "refused":
      services.alert(action.notice);
      return;
  }
}

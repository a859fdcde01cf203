// handleContentClick: what a click on a link in the content does. The web view itself never navigates.
import { errorText, invokeCommand } from "../shell";

/** The alert for a link that is neither external nor in the page. */
export const RELATIVE_LINK_NOTICE = "相对链接（文件夹模式为 P1 功能）：";

/** What a link's `href` leads to. */
export type LinkAction =
  | { kind: "external"; url: string; prompt: string }
  | { kind: "anchor"; id: string }
  | { kind: "refused"; notice: string };

function firstChars(text: string, n: number): string {
  return Array.from(text).slice(0, n).join("");
}

/** The domain the confirmation names: scheme removed (lower-case http/https only), cut at the first "/". */
export function shownDomain(href: string): string {
  const rest = href.replace(/^https?:\/\//, "");
  const slash = rest.indexOf("/");
  return slash < 0 ? rest : rest.slice(0, slash);
}

/** Decides from the `href` exactly as written ("" when there is none). */
export function linkAction(href: string): LinkAction {
  if (/^(?:https?|mailto):/i.test(href)) {
    const prompt = `打开外部链接？\n目标域名：${shownDomain(href)}\n${firstChars(href, 100)}`;
    return { kind: "external", url: href, prompt };
  }
  if (href.startsWith("#")) return { kind: "anchor", id: href.slice(1) };
  return { kind: "refused", notice: `${RELATIVE_LINK_NOTICE}\n${href}` };
}

/** The browser facilities and the command a click uses; tests replace them. */
export interface LinkServices {
  confirm(text: string): boolean;
  alert(text: string): void;
  openExternal(url: string): Promise<unknown>;
  elementById(id: string): Element | null;
}

/** The page's own facilities. */
export const pageLinkServices: LinkServices = {
  confirm: (text) => window.confirm(text),
  alert: (text) => window.alert(text),
  openExternal: (url) => invokeCommand("open_external", { url }),
  elementById: (id) => document.getElementById(id),
};

/**
 * The content element's click handler: external links open in the system browser after a
 * confirmation, "#" links scroll, every other link is refused with a notice. Clicks outside
 * links are left alone.
 */
export function handleContentClick(event: MouseEvent, services: LinkServices = pageLinkServices): void {
  const target = event.target;
  const link = target instanceof Element ? target.closest("a") : null;
  if (link === null) return;
  event.preventDefault();
  const action = linkAction(link.getAttribute("href") ?? "");
  switch (action.kind) {
    case "external":
      if (!services.confirm(action.prompt)) return;
      services.openExternal(action.url).catch((e: unknown) => services.alert(errorText(e)));
      return;
    case "anchor":
      services.elementById(action.id)?.scrollIntoView({ behavior: "smooth" });
      return;
    case "refused":
      services.alert(action.notice);
      return;
  }
}

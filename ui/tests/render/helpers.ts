// Test helpers: render a document and look at its HTML as a DOM fragment.
import { renderMarkdown, type RenderResult } from "../../src/render";

/** The HTML of `html` parsed into a detached element. */
export function fragment(html: string): HTMLElement {
  const root = document.createElement("div");
  root.innerHTML = html;
  return root;
}

/** Renders `text` and returns the result with its HTML parsed. */
export async function rendered(text: string): Promise<RenderResult & { root: HTMLElement }> {
  const result = await renderMarkdown(text);
  return { ...result, root: fragment(result.html) };
}

/** The attributes of an element as a plain object. */
export function attributes(element: Element | null): Record<string, string> {
  const out: Record<string, string> = {};
  for (const attr of Array.from(element?.attributes ?? [])) out[attr.name] = attr.value;
  return out;
}

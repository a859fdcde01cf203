// Headings: each gets its slug id, and goes into the render's outline in document order.
import type { Env, MarkdownIt, RendererRule } from "markdown-it";
import { escapeAttribute } from "../escape";
import { headingSlug, headingText, outlineText, type HeadingLog } from "../headings";

/** Where the heading rule finds the outline of the render in progress. */
export interface RenderEnv extends Env {
  log: HeadingLog;
}

const headingOpen: RendererRule = (tokens, idx, _options, env) => {
  const token = tokens[idx];
  const log = (env as unknown as RenderEnv).log;
  const inline = tokens[idx + 1];
  const id = headingSlug(headingText(inline?.content ?? ""), log.slugCounts);
  log.headings.push({ level: Number(token.tag.slice(1)), text: outlineText(inline?.children ?? []), id });
  return `<${token.tag} id="${escapeAttribute(id)}">`;
};

export function headingRules(md: MarkdownIt): void {
  md.renderer.rules.heading_open = headingOpen;
}

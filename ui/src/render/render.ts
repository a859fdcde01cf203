// renderMarkdown: the pipeline's steps, in their fixed order.
import { expandCallouts, markCallouts } from "./callouts";
import { clearDiagrams, diagramCount } from "./diagrams";
import { restoreDiagramSources } from "./code";
import { diagramDiagnostic, fenceDiagnostic, frontMatterDiagnostic } from "./diagnostics";
import { splitFrontMatter } from "./frontMatter";
import type { HeadingLog } from "./headings";
import { parseMarkdown } from "./parser";
import { sanitizeHtml } from "./sanitize";
import type { Diagnostic, RenderResult } from "./types";

/**
 * Renders a Markdown document to sanitized HTML with its outline, front matter, diagram count and
 * diagnostics. Rejects only when the Markdown parser itself fails.
 */
export async function renderMarkdown(text: string): Promise<RenderResult> {
  clearDiagrams();
  const log: HeadingLog = { headings: [], slugCounts: new Map() };
  const diagnostics: Diagnostic[] = [];
  const keep = (d: Diagnostic | null): void => void (d && diagnostics.push(d));

  const { body, frontMatter } = splitFrontMatter(text);
  const marked = markCallouts(body);
  keep(fenceDiagnostic(marked));
  const html = restoreDiagramSources(sanitizeHtml(expandCallouts(parseMarkdown(marked, log))));
  keep(diagramDiagnostic(diagramCount()));
  keep(frontMatterDiagnostic(frontMatter.data));

  return { html, frontMatter, headings: log.headings, mermaidCount: diagramCount(), diagnostics };
}

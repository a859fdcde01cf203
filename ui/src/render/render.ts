// renderMarkdown: the pipeline's steps, in their fixed order.
import { expandCallouts, markCallouts } from "./callouts";
import { clearDiagrams, diagramCount } from "./diagrams";
import { restoreDiagramSources } from "./code";
import { diagramDiagnostic, fenceDiagnostic, frontMatterDiagnostic } from "./diagnostics";
import { splitFrontMatter } from "./frontMatter";
import type { HeadingLog } from "./headings";
import { findOverload } from "./overload";
import { parseMarkdown } from "./parser";
import { failureMessage, plainTextResult } from "./plainText";
import { sanitizeHtml } from "./sanitize";
import type { Diagnostic, RenderResult } from "./types";

/**
 * Renders a Markdown document to sanitized HTML with its outline, front matter, diagram count and
 * diagnostics. A document past the parser's limits, or one the parser fails on, comes back as its
 * escaped plain text with `fallback` saying why; it never rejects.
 */
export async function renderMarkdown(text: string): Promise<RenderResult> {
  const overload = findOverload(text);
  if (overload) return plainTextResult(text, overload);
  try {
    return renderParsed(text);
  } catch (error) {
    console.error("[QUEX] render failed", error);
    return plainTextResult(text, { kind: "error", message: failureMessage(error) });
  }
}

function renderParsed(text: string): RenderResult {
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

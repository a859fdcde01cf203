// renderMarkdown: the pipeline's steps, in their fixed order.
import { expandCallouts, markCallouts } from "./callouts";
import { clearDiagrams, diagramCount } from "./diagrams";
import { restoreDiagramSources } from "./code";
import { diagramDiagnostic, fenceDiagnostic, frontMatterDiagnostic } from "./diagnostics";
import { splitFrontMatter } from "./frontMatter";
import type { HeadingLog } from "./headings";
import { findOverload } from "./overload";
import { parseInSlices } from "./parser";
import { pauser } from "./pause";
import { failureMessage, plainTextResult } from "./plainText";
import { sanitizeHtml } from "./sanitize";
import type { Diagnostic, RenderResult } from "./types";

// Source characters per parsed slice, and the time the page's thread works between two pauses.
const SLICE_CHARS = 8 * 1024;
const WORK_MS = 40;

/**
 * Renders a Markdown document to sanitized HTML with its outline, front matter, diagram count and
 * diagnostics. A document past the parser's limits, or one the parser fails on, comes back as its
 * escaped plain text with `fallback` saying why; it never rejects. A long document is parsed and
 * sanitized in slices with pauses between them, so the window keeps answering; renders run one
 * after another (the diagram store and the heading log belong to one render at a time).
 */
export function renderMarkdown(text: string): Promise<RenderResult> {
  const run = queue.then(() => renderGuarded(text));
  queue = run;
  return run;
}

let queue: Promise<unknown> = Promise.resolve();

async function renderGuarded(text: string): Promise<RenderResult> {
  const overload = findOverload(text);
  if (overload) return plainTextResult(text, overload);
  try {
    return await renderParsed(text);
  } catch (error) {
    console.error("[QUEX] render failed", error);
    return plainTextResult(text, { kind: "error", message: failureMessage(error) });
  }
}

async function renderParsed(text: string): Promise<RenderResult> {
  clearDiagrams();
  const log: HeadingLog = { headings: [], slugCounts: new Map() };
  const diagnostics: Diagnostic[] = [];
  const keep = (d: Diagnostic | null): void => void (d && diagnostics.push(d));

  const { body, frontMatter } = splitFrontMatter(text);
  const marked = markCallouts(body);
  keep(fenceDiagnostic(marked));
  const parts: string[] = [];
  const pause = pauser(WORK_MS);
  for (const slice of parseInSlices(marked, log, SLICE_CHARS)) {
    if (slice !== null) parts.push(restoreDiagramSources(sanitizeHtml(expandCallouts(slice))));
    await pause();
  }
  keep(diagramDiagnostic(diagramCount()));
  keep(frontMatterDiagnostic(frontMatter.data));

  const result: RenderResult = { html: parts.join(""), frontMatter, headings: log.headings, mermaidCount: diagramCount(), diagnostics };
  if (parts.length > 1) result.parts = parts;
  return result;
}

// The part of a render that needs no page (the pipeline's steps up to sanitizing, in their fixed
// order), so that it can run in a worker as well as on the page's thread.
import { clearDiagrams, diagramCount } from "./diagrams";
import { diagramDiagnostic, fenceDiagnostic, frontMatterDiagnostic } from "./diagnostics";
import { splitFrontMatter } from "./frontMatter";
import type { HeadingLog } from "./headings";
import { parseInSlices, type Slice } from "./parser";
import { linesBefore } from "./rules/sourceLines";
import { failureMessage, plainTextResult } from "./plainText";
import type { Diagnostic, RenderResult } from "./types";

// Source characters per parsed slice.
const SLICE_CHARS = 8 * 1024;

/** What a parse gives besides the HTML of its slices. */
export type ParsedDocument = Omit<RenderResult, "html" | "parts" | "fallback">;

/** The end of a parse: the rest of the result, or the plain-text result that stands for it. */
export type ParseOutcome = { kind: "parsed"; parsed: ParsedDocument } | { kind: "plain"; result: RenderResult };

/**
 * The half of a render that needs no page: splits the front matter off, parses the body in slices
 * and gives each slice (its HTML not yet sanitized) to `take`, in document order,
 * calling `pause` between slices. A document that the parser or `take` fails on ends as its
 * plain text; it never rejects.
 */
export async function parseDocument(
  text: string,
  take: (slice: Slice) => void,
  pause: () => Promise<void>,
): Promise<ParseOutcome> {
  try {
    return { kind: "parsed", parsed: await parseSlices(text, take, pause) };
  } catch (error) {
    console.error("[QUEX] render failed", error);
    return { kind: "plain", result: plainTextResult(text, { kind: "error", message: failureMessage(error) }) };
  }
}

async function parseSlices(
  text: string,
  take: (slice: Slice) => void,
  pause: () => Promise<void>,
): Promise<ParsedDocument> {
  clearDiagrams();
  const log: HeadingLog = { headings: [], slugCounts: new Map() };
  const diagnostics: Diagnostic[] = [];
  const keep = (d: Diagnostic | null): void => void (d && diagnostics.push(d));

  const { body, frontMatter } = splitFrontMatter(text);
  keep(fenceDiagnostic(body));
  for (const slice of parseInSlices(body, log, SLICE_CHARS, linesBefore(text, body))) {
    if (slice !== null) take(slice);
    await pause();
  }
  keep(diagramDiagnostic(diagramCount()));
  keep(frontMatterDiagnostic(frontMatter.data));
  return { frontMatter, headings: log.headings, mermaidCount: diagramCount(), diagnostics };
}

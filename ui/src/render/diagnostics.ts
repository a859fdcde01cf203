// Diagnostics: the three notices about a document and their conditions.
import { message } from "../i18n";
import { hasFrontMatterData } from "./frontMatter";
import type { Diagnostic } from "./types";

const FENCE_LINE = /^```/gm;

/** The unclosed-fence warning when `body` has an odd number of lines starting with "```". */
export function fenceDiagnostic(body: string): Diagnostic | null {
  if (!body.includes("```")) return null;
  const count = body.match(FENCE_LINE)?.length ?? 0;
  return count % 2 === 1 ? { severity: "warn", message: message("unclosedFence") } : null;
}

/** The diagram notice when the render left `count` (≥ 1) diagram sources. */
export function diagramDiagnostic(count: number): Diagnostic | null {
  return count >= 1 ? { severity: "info", message: message("mermaidInfo", { n: count }) } : null;
}

/** The front-matter notice when the loaded data is present and not false, 0, NaN or "". */
export function frontMatterDiagnostic(data: unknown): Diagnostic | null {
  return hasFrontMatterData(data) ? { severity: "info", message: message("fmDetected") } : null;
}

// Plain-text fallback: the document's own text, escaped, for what the parser cannot take.
import { clearDiagrams } from "./diagrams";
import { escapeHtml } from "./escape";
import type { Diagnostic, RenderFallback, RenderResult } from "./types";

// Inline, so the text wraps whatever the content styles say of "pre": a one-line document of a
// hundred kilobytes stays readable without sideways scrolling.
const WRAP = "white-space: pre-wrap; overflow-wrap: anywhere";

function fallbackDiagnostic(reason: RenderFallback): Diagnostic {
  const why =
    reason.kind === "error"
      ? `渲染失败（${reason.message}）`
      : reason.kind === "nesting"
        ? `文档嵌套过深（${reason.found} 层，上限 ${reason.limit}）`
        : reason.kind === "marks"
          ? `单个段落中的强调符号过多（${reason.found} 个，上限 ${reason.limit}）`
          : `长段落中的行内标记过多（${reason.found} 个，上限 ${reason.limit}）`;
  return { severity: "error", message: `${why}，已按纯文本显示` };
}

/** The short text of a thrown value, for the status line and the diagnostic. */
export function failureMessage(error: unknown): string {
  const text = error instanceof Error ? `${error.name}: ${error.message}` : String(error);
  return text.length > 120 ? `${text.slice(0, 119)}…` : text;
}

/** `text` as the result of a render that did not parse it: one escaped, wrapping `pre`. */
export function plainTextResult(text: string, reason: RenderFallback): RenderResult {
  clearDiagrams();
  return {
    html: `<pre class="plain-text-fallback" style="${WRAP}">${escapeHtml(text)}</pre>`,
    frontMatter: { data: null, raw: "" },
    headings: [],
    mermaidCount: 0,
    diagnostics: [fallbackDiagnostic(reason)],
    fallback: reason,
  };
}

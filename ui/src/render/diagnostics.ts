// Diagnostics: the three fixed Chinese messages and their conditions.
import type { Diagnostic } from "./types";

const FENCE_LINE = /^```/gm;

/** The unclosed-fence warning when `body` has an odd number of lines starting with "```". */
export function fenceDiagnostic(body: string): Diagnostic | null {
  if (!body.includes("```")) return null;
  const count = body.match(FENCE_LINE)?.length ?? 0;
  return count % 2 === 1
    ? { severity: "warn", message: "检测到未闭合的代码围栏（```），已按文档末尾闭合处理" }
    : null;
}

/** The diagram notice when the render left `count` (≥ 1) diagram sources. */
export function diagramDiagnostic(count: number): Diagnostic | null {
  return count >= 1 ? { severity: "info", message: `包含 ${count} 个 Mermaid 图表，将异步渲染` } : null;
}

/** The front-matter notice when the loaded data is present and not false, 0, NaN or "". */
export function frontMatterDiagnostic(data: unknown): Diagnostic | null {
  return data ? { severity: "info", message: "检测到 Front Matter，已折叠显示" } : null;
}

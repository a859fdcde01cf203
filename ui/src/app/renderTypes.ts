// Interim copy of the render result types until the rendering module lands; then imported from there.
export interface Diagnostic {
  severity: "info" | "warn" | "error";
  message: string;
}
export interface HeadingEntry {
  level: number;
  text: string;
  id: string;
}
export interface FrontMatter {
  data: unknown;
  raw: string;
}
export interface RenderResult {
  html: string;
  frontMatter: FrontMatter;
  headings: HeadingEntry[];
  mermaidCount: number;
  diagnostics: Diagnostic[];
}

// The records of one render: the result, its front matter, outline entries and diagnostics.
import type { Message } from "../i18n";

/** The front matter found at the start of a document. */
export interface FrontMatter {
  /** The loaded YAML value; null when there is no block, it is empty, loads as null or does not load. */
  data: unknown;
  /** The text between the fence lines as written; "" when there is no block. */
  raw: string;
}

/** One heading element written by the render, in document order. */
export interface HeadingEntry {
  /** 1 to 6. */
  level: number;
  /** The plain text shown in the outline. */
  text: string;
  /** The id written on the heading element (the sanitizer may still drop it from the HTML). */
  id: string;
}

export type Severity = "info" | "warn" | "error";

/** One entry of the render's short diagnostics list. */
export interface Diagnostic {
  severity: Severity;
  /** Worded by the viewer in the reader's language, so it follows a change of language. */
  message: Message;
}

/** The result of `renderMarkdown`. */
export interface RenderResult {
  /** Sanitized HTML of the document body (without the front-matter block). */
  html: string;
  /**
   * `html` cut between top-level blocks, each piece standing on its own, for an insertion that
   * pauses between pieces; absent or one piece for a short document.
   */
  parts?: readonly string[];
  frontMatter: FrontMatter;
  headings: HeadingEntry[];
  /** Number of diagram placeholders in `html`; equals the diagram store's size after this render. */
  mermaidCount: number;
  /**
   * Zero to three entries, in a fixed order: unclosed fence, diagrams, front matter; for a
   * document shown as plain text, the one entry that says why.
   */
  diagnostics: Diagnostic[];
  /** Set when the document is shown as plain text instead of rendered, with the reason. */
  fallback?: RenderFallback;
}

/** Why a document is shown as plain text: a failure the render threw. */
export type RenderFallback = { kind: "error"; message: string };

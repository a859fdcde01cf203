// What the exports say about the document: its title and author, from the front matter or the file.
import type { ExportSource } from "./actions";
import { documentLanguage } from "../render/language";
import { UNNAMED_DOCUMENT } from "./names";

function textOf(value: unknown): string {
  if (typeof value === "string") return value.trim();
  if (typeof value === "number") return String(value);
  if (Array.isArray(value)) return value.map(textOf).filter(Boolean).join(", ");
  // An author written as a record: its name.
  if (typeof value === "object" && value !== null && "name" in value) return textOf((value as { name: unknown }).name);
  return "";
}

/** What the exports write about the document. */
export interface DocumentInfo {
  title: string;
  author: string;
  /** The document's language tag (front matter `lang` or `language`, else guessed from its text); "" when unknown. */
  lang: string;
}

/** The title (front matter `title`, else the file name, else "document"), author (front matter `author`) and language. */
export function documentInfo(src: Pick<ExportSource, "state">): DocumentInfo {
  const data = src.state.renderResult?.frontMatter?.data;
  const record =
    typeof data === "object" && data !== null && !Array.isArray(data) ? (data as Record<string, unknown>) : {};
  const title = textOf(record.title) || src.state.doc?.name || UNNAMED_DOCUMENT;
  const lang = documentLanguage(data, src.state.doc?.content ?? src.state.pastedText ?? "");
  return { title, author: textOf(record.author ?? record.authors), lang };
}

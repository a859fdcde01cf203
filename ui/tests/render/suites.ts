// Running a conformance suite's examples through our pipeline and through the bare parser.
import { createRequire } from "node:module";
import markdownIt from "markdown-it";
import { renderMarkdown } from "../../src/render";
import { lostWords, normaliseHtml } from "./suiteNormalise";

/** One example of a suite: its number, section, Markdown and expected HTML. */
export interface SuiteExample {
  number: number;
  section: string;
  markdown: string;
  html: string;
}

/** What became of one example. */
export interface ExampleResult {
  example: SuiteExample;
  /** Our output, normalised. */
  ours: string;
  /** The bare parser's output, normalised. */
  bare: string;
  /** The expected HTML, normalised. */
  expected: string;
  oursPass: boolean;
  barePass: boolean;
  /** Words of the expected output that our output lacks. */
  lost: string[];
  /** How long our pipeline took, in milliseconds. */
  ms: number;
}

/** The examples of the CommonMark suite, as the `commonmark-spec` package gives them. */
export function commonMarkExamples(): SuiteExample[] {
  const suite = createRequire(import.meta.url)("commonmark-spec") as { tests: SuiteExample[] };
  // The suite writes tabs as "→"; its own test runner puts them back.
  return suite.tests.map((t) => ({ ...t, markdown: t.markdown.replaceAll("→", "\t"), html: t.html.replaceAll("→", "\t") }));
}

// The bare parser with the options our parser set-up uses (parser.ts), none of our rules.
const bareParser = markdownIt({ html: true, breaks: false, typographer: false });

/** Runs `example` through both pipelines and compares each with the expected HTML. */
export async function runExample(example: SuiteExample): Promise<ExampleResult> {
  const expected = normaliseHtml(example.html);
  const start = performance.now();
  const oursHtml = (await renderMarkdown(example.markdown)).html;
  const ms = performance.now() - start;
  const ours = normaliseHtml(oursHtml);
  const bare = normaliseHtml(bareParser.render(example.markdown));
  return {
    example, ours, bare, expected,
    oursPass: ours === expected,
    barePass: bare === expected,
    lost: lostWords(example.html, oursHtml),
    ms,
  };
}

/** Runs every example, in order. */
export async function runSuite(examples: readonly SuiteExample[]): Promise<ExampleResult[]> {
  const results: ExampleResult[] = [];
  for (const example of examples) results.push(await runExample(example));
  return results;
}

/** "ours N/M, bare markdown-it N/M", and our slowest example. */
export function scoreLine(name: string, results: readonly ExampleResult[]): string {
  const ours = results.filter((r) => r.oursPass).length;
  const bare = results.filter((r) => r.barePass).length;
  const slowest = results.reduce<ExampleResult | null>((a, r) => (a === null || r.ms > a.ms ? r : a), null);
  const slow = slowest ? `, slowest #${slowest.example.number} ${slowest.ms.toFixed(1)} ms` : "";
  return `${name}: ours ${ours}/${results.length}, bare markdown-it ${bare}/${results.length}${slow}`;
}

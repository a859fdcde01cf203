// The shared fake host as an in-memory bridge, and a fake renderer, for driving the viewer's flows.
import {
  COMMAND_NAMES,
  createShellClient,
  type CommandName,
  type FolderListing,
  type MarkdownFile,
  type QuexBridge,
} from "../../src/shell";
import { createFakeHost, type FakeFixture, type FakeHost } from "../../browser/support/fakeHost";
import type { ViewerSession, ViewerDeps } from "../../src/app/flows";
import type { RenderResult } from "../../src/render";
import { viewerServices } from "../../src/app/services";
import { initialViewerState, type ViewerState } from "../../src/app/state";
import { createViewer } from "../../src/app/startup";

/** A markdown file record as the fake host reads it. */
export function fileRecord(path: string, content = `# ${path}\n\ntext`): MarkdownFile {
  return createFakeHost({ files: { [path]: content } }).answers.read_markdown({ path }, 1);
}

/** A test's own answer to one command, given the call's arguments and which call it is (from 1). */
export type Answer = (args: Record<string, unknown>, call: number) => unknown;

/** Tests' own answers, by the page's command names. */
export type Answers = Partial<Record<CommandName, Answer>>;

/**
 * The shared fake host as a bridge: it answers from its fixture, except the commands `answers`
 * names, which answer as the test says.
 */
export class FakeBridge implements QuexBridge {
  readonly host: FakeHost;
  /** Every call as [command, arguments], oldest first. */
  readonly calls: [string, Record<string, unknown>][] = [];
  constructor(
    fixture: FakeFixture = {},
    readonly answers: Answers = {},
  ) {
    this.host = createFakeHost(fixture);
  }

  async invoke(command: string, args: object): Promise<unknown> {
    this.calls.push([command, { ...args }]);
    const name = COMMAND_NAMES.find((n) => n === command);
    const own = name && this.answers[name];
    if (!own) return this.host.invoke(command, args);
    const n = this.host.record(command, args);
    return own({ ...args }, n);
  }

  /** The event handlers the page has registered, by event. */
  get handlers(): Map<string, Set<(payload: unknown) => void>> {
    return this.host.handlers;
  }

  on(event: string, handler: (payload: unknown) => void): () => void {
    return this.host.on(event, handler);
  }

  emit(event: string, payload: unknown): void {
    this.host.emit(event, payload);
  }

  callsOf(command: CommandName): Record<string, unknown>[] {
    return this.calls.filter(([c]) => c === command).map(([, a]) => a);
  }
}

/** Folder mode's listing of the table's files under `root`, as the fake host lists it; null when nothing is there. */
export function listingOf(files: Record<string, string>, root: string): FolderListing | null {
  return createFakeHost({ files }).listingOf(root);
}

/**
 * The fake host over a table of files: it reads them, accepts every watch and serves folder
 * mode from the same table (a folder is any path some key lies under; a key ending in "/" makes
 * an empty one). `answers` replaces the answers of the commands it names.
 */
export function filesBridge(files: Record<string, string>, answers: Answers = {}): FakeBridge {
  return new FakeBridge({ files }, answers);
}
/** A renderer that wraps the text in a paragraph, or fails for texts starting with "FAIL". */
export async function fakeRender(text: string): Promise<RenderResult> {
  if (text.startsWith("FAIL")) throw new Error("parser error");
  return {
    html: `<p>${text}</p>`,
    frontMatter: { data: null, raw: "" },
    headings: [],
    mermaidCount: 0,
    diagnostics: [],
  };
}

/** A viewer over the fake bridge (or none: outside the shell), in the given language. */
export function makeViewer(bridge: FakeBridge | undefined, overrides: Partial<ViewerState> = {}): ViewerSession {
  const shell = createShellClient(bridge);
  const deps: ViewerDeps = { shell, renderMarkdown: fakeRender, services: viewerServices(shell) };
  const state = { ...initialViewerState({ storage: null, prefersDark: false, lang: "zh" }), ...overrides };
  return createViewer(deps, state);
}

/** Lets pending promise callbacks run. */
export async function settle(rounds = 10): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve();
}

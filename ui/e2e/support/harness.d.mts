// Types of the shared browser harness for the TypeScript tests.
import type { Browser } from "playwright-core";

/** A file the fake host can read. */
export interface FakeFile {
  content: string;
  encoding?: string;
  size?: number;
  /** When set, reading the file fails with this error text. */
  fail?: string;
}

/** What the fake host answers. */
export interface FakeFixture {
  files?: Record<string, FakeFile>;
  dialog?: (string | null)[];
  pending?: { failFirst: number; paths: string[] };
  watchFail?: string;
  delayMs?: number;
  /** Answers of `read_asset` by reference: the data URL; any other reference, or an empty document path, fails. */
  assets?: Record<string, string>;
  /** When set, `open_external` fails with this error text. */
  openExternalFail?: string;
  /** Answers of `resolve_link` by href; any other link resolves to a missing file beside the document. */
  links?: Record<string, { kind: string; path: string; fragment: string; index: string | null; openable: boolean }>;
  /** Answers of `list_folder` by path (these paths are folders to `path_kind`); any other path is not a folder. */
  folders?: Record<string, FakeListing>;
  /** Answers of `dialog_open_folder`, in turn; null (or none left) is a cancel. */
  folderDialog?: (string | null)[];
}

/** A folder's listing as the host answers `list_folder`. */
export interface FakeListing {
  root: FakeNode;
  cut_entries: boolean;
  cut_depth: boolean;
}

export interface FakeNode {
  name: string;
  path: string;
  folder: boolean;
  children: FakeNode[];
}

export declare const DIST_DIR: string;
export declare const PAGE_CSP: string;
export declare const CHROMIUM_ARGS: string[];
export declare function serveDist(root?: string): Promise<{ url: string; close: () => Promise<void> }>;
export declare function chromiumPath(): string;
export declare function launchChromium(): Promise<Browser>;
export declare function installFakeBridge(fixture: FakeFixture): void;

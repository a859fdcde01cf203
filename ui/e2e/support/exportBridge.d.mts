// Types of the export fake host for the TypeScript tests.
import type { Browser, BrowserContext, Page } from "playwright-core";

/** One answer of the save dialog: a path, a cancel (null), or a failure text. */
export type SaveAnswer = string | null | { fail: string };

/** What the fake host knows. */
export interface ExportFixture {
  files?: Record<string, string>;
  /** Data URLs of the documents' relative images, by their relative path. */
  assets?: Record<string, string>;
  open?: string[];
  save?: SaveAnswer[];
  writeFail?: string;
  /** When set, `print_pdf` fails with this error text. */
  printFail?: string;
  /** When set, `print_pdf` answers only after `releasePrint`. */
  holdPrint?: boolean;
}

/** What the page showed the print engine during one `print_pdf` call. */
export interface PrintState {
  /** Whether the root element had the class qx-printing. */
  printing: boolean;
  /** How many .qx-print-root elements there were. */
  roots: number;
  /** Their inner HTML, and their text. */
  html: string;
  text: string;
}

/** One file the page wrote through the fake host. */
export interface WrittenFile {
  path: string;
  kind: "text" | "binary";
  /** The text, or the bytes as base64. */
  data: string;
}

export interface ExportPageOptions {
  bridge?: ExportFixture;
  theme?: "light" | "dark";
  /** Interface language stored before the page starts ("en", …); else the locale's. */
  lang?: string;
  viewport?: { width: number; height: number };
  /** Browser permissions, such as "clipboard-read". */
  permissions?: string[];
}

export interface ExportPage {
  context: BrowserContext;
  page: Page;
  console: string[];
  errors: string[];
  close(): Promise<void>;
}

export declare const EXPORT_BUTTON: { copyRich: string; html: string; word: string; pdf: string };
export declare function installExportBridge(fixture: ExportFixture): void;
export declare function recordPrintCalls(): void;
export declare function openExportPage(browser: Browser, baseUrl: string, options?: ExportPageOptions): Promise<ExportPage>;
export declare function writtenFiles(page: Page): Promise<WrittenFile[]>;
export declare function printCount(page: Page): Promise<number>;
export declare function printStates(page: Page): Promise<PrintState[]>;
export declare function releasePrint(page: Page): Promise<void>;
export declare function fileBytes(file: WrittenFile): Buffer;
export declare function scratchFolder(prefix: string): string;
export declare function keepFile(folder: string, name: string, file: WrittenFile): string;
export declare function pressExport(page: Page, which: keyof typeof EXPORT_BUTTON): Promise<void>;

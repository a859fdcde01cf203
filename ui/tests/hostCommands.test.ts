// The page's commands and error wording against the built host's own tables (`quex-invoke --list`
// and `--error-kinds`), so neither side can drift from the other.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { HOST_ERROR_PREFIXES } from "../src/i18n";
import { COMMAND_NAMES, type CommandArgs, type CommandName } from "../src/shell";

// Tests run from ui/; the host is built beside it.
const INVOKE = resolve(process.cwd(), "../build/quex-invoke");

function hostLines(flag: string): unknown[] {
  if (!existsSync(INVOKE)) throw new Error(`${INVOKE} is missing: build the host first (make native)`);
  return execFileSync(INVOKE, [flag], { encoding: "utf8" })
    .trim()
    .split("\n")
    .map((line) => JSON.parse(line) as unknown);
}

interface HostCommand {
  command: string;
  args: { name: string; type: string; optional: boolean }[];
  answer: "sync" | "async";
}
interface HostErrorKind {
  kind: string;
  prefix: string;
  reader: "reader" | "unshown" | "developer";
}

// Each page command's arguments, and whether the page may leave each out. The type makes it name
// every argument of `Commands` with its optionality, so it cannot drift from shell.ts.
type Presence<K extends CommandName> = {
  readonly [A in keyof CommandArgs<K>]-?: undefined extends CommandArgs<K>[A] ? "optional" : "required";
};
const PAGE_ARGS: { readonly [K in CommandName]: Presence<K> } = {
  read_markdown: { path: "required" },
  read_asset: { mdPath: "required", relPath: "required", folderRoot: "optional" },
  read_image_box: { mdPath: "required", relPath: "required", folderRoot: "optional" },
  watch_file: { path: "required" },
  open_external: { url: "required" },
  take_pending_open: {},
  dialog_open: { filters: "required", title: "optional" },
  dialog_save: { defaultPath: "required", title: "optional" },
  write_text_file: { path: "required", contents: "required" },
  write_binary_file: { path: "required", base64: "required" },
  set_title: { title: "required" },
  print_pdf: {
    path: "required",
    title: "required",
    author: "required",
    lang: "required",
    marks: "required",
    text: "required",
  },
  take_export_job: {},
  finish_export_job: { error: "optional" },
  resolve_link: { mdPath: "required", href: "required", folderRoot: "optional" },
  open_local: { path: "required" },
  open_window: { path: "required" },
  path_kind: { path: "required" },
  list_folder: { path: "required" },
  close_folder: {},
  dialog_open_folder: { title: "optional" },
  print_document: {},
};

// Host commands the page does not call, each with why it is kept.
const HOST_ONLY: Readonly<Record<string, string>> = {};

const host = hostLines("--list") as HostCommand[];
const hostByName = new Map(host.map((c) => [c.command, c]));

describe("the page's commands against the host's table", () => {
  it("lists every page command with a result checker, and the host's commands once each", () => {
    expect([...COMMAND_NAMES].sort()).toEqual(Object.keys(PAGE_ARGS).sort());
    expect(hostByName.size).toBe(host.length);
  });

  for (const name of COMMAND_NAMES) {
    it(`${name} exists on the host with the same arguments`, () => {
      const row = hostByName.get(name);
      expect(row, `the host has no ${name}`).toBeDefined();
      const page: Record<string, string> = PAGE_ARGS[name];
      expect(row?.args.map((a) => a.name).sort()).toEqual(Object.keys(page).sort());
      // What the page may leave out, the host must not require.
      for (const arg of row?.args ?? []) {
        if (page[arg.name] === "optional") expect(arg.optional, `${name}.${arg.name}`).toBe(true);
      }
    });
  }

  it("names every host command the page does not call, and only those", () => {
    const unused = host.map((c) => c.command).filter((c) => !COMMAND_NAMES.some((n) => n === c));
    expect(unused.sort()).toEqual(Object.keys(HOST_ONLY).sort());
  });
});

describe("the host's error kinds against the page's wording", () => {
  const kinds = hostLines("--error-kinds") as HostErrorKind[];

  it("words exactly the kinds the host gives for the reader", () => {
    const forReader = kinds.filter((k) => k.reader === "reader").map((k) => k.prefix);
    expect([...new Set(HOST_ERROR_PREFIXES)].sort()).toEqual(forReader.sort());
  });

  it("has no prefix that begins another, so a text has one kind", () => {
    for (const a of kinds) {
      for (const b of kinds) {
        if (a !== b) expect(b.prefix.startsWith(a.prefix), `${a.kind} begins ${b.kind}`).toBe(false);
      }
    }
  });
});

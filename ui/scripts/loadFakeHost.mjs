// The shared fake host for the scripts that Node runs directly: the TypeScript module, loaded
// through Vite's module runner (Node does not read TypeScript itself).
import { fileURLToPath } from "node:url";
import { runnerImport } from "vite";

const { module } = await runnerImport(fileURLToPath(new URL("../browser/support/fakeHost.ts", import.meta.url)), {
  configFile: false,
  logLevel: "silent",
});

/** @type {typeof import("../browser/support/fakeHost").fakeHostScript} */
export const fakeHostScript = module.fakeHostScript;

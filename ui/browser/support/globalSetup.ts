// Serves the built page on 127.0.0.1 for the whole browser test run.
import type { TestProject } from "vitest/node";
import { serveDist } from "./harness.mjs";

declare module "vitest" {
  export interface ProvidedContext {
    baseUrl: string;
  }
}

export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const server = await serveDist();
  project.provide("baseUrl", server.url);
  return server.close;
}

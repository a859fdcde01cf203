// Types of pageScript.mjs for the TypeScript tests.
export function pageScript(entry: string, name: string): Promise<string>;
export function exportPartsScript(): Promise<string>;
export function renderPartsScript(): Promise<string>;

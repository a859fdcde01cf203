// Small helpers every layer of the page uses: cutting texts for display, and the page's storage.

/** The first `n` characters (code points, so no surrogate pair is cut). */
export function firstChars(text: string, n: number): string {
  let out = "";
  let count = 0;
  for (const ch of text) {
    if (count === n) break;
    out += ch;
    count++;
  }
  return out;
}

/** The page's local storage, or null where there is none or it is denied (reading it throws then). */
export function pageStorage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

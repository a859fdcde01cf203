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

// Controls, format characters (bidirectional overrides, zero-width marks) and line separators: any
// of them can make a name read as another one, or add a line of its own to a dialog.
const UNSEEN = /[\\\p{Cc}\p{Cf}\p{Zl}\p{Zp}]/gu;

/**
 * A path as a confirmation shows it: one line, with every character that could disguise it
 * written as an escape ("invoice\u202Efdp.jar", "a\nb"); a backslash is doubled so that an
 * escape always stands for the character.
 */
export function shownPath(path: string): string {
  return path.replace(UNSEEN, (ch) => {
    if (ch === "\\") return "\\\\";
    const code = ch.codePointAt(0) ?? 0;
    if (code === 0x0a) return "\\n";
    if (code === 0x09) return "\\t";
    const hex = code.toString(16).toUpperCase();
    return code > 0xffff ? `\\u{${hex}}` : `\\u${hex.padStart(4, "0")}`;
  });
}

/** The page's local storage, or null where there is none or it is denied (reading it throws then). */
export function pageStorage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

/**
 * How a scroll the reader did not drag should move: smoothly, or at once when the desktop asks
 * for reduced motion (WebKitGTK reports GTK's animations setting as that preference).
 */
export function smoothScroll(): ScrollBehavior {
  const reduced =
    typeof window !== "undefined" &&
    typeof window.matchMedia === "function" &&
    window.matchMedia("(prefers-reduced-motion: reduce)").matches;
  return reduced ? "auto" : "smooth";
}

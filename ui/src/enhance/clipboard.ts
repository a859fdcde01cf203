// The plain-text clipboard write of the copy buttons.

/**
 * Writes `text` to the clipboard without waiting for it; a refused or missing clipboard is
 * ignored, since the buttons report success all the same.
 */
export function writePlainText(text: string): void {
  try {
    void navigator.clipboard.writeText(text).catch(() => {});
  } catch {
    // No clipboard object outside a secure context.
  }
}

// Text as XML 1.0 allows it: every string the Word export writes passes here first, since one
// forbidden character makes a part that Word and LibreOffice refuse to open.

// C0 controls but tab, newline and return; U+FFFE and U+FFFF; surrogates without their pair.
const FORBIDDEN = /[\0-\x08\x0B\x0C\x0E-\x1F\uFFFE\uFFFF]|\p{Cs}/gu;

/** `text` with the characters XML 1.0 forbids dropped. */
export function xmlText(text: string): string {
  return text.replace(FORBIDDEN, "");
}

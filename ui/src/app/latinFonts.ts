// The Latin fonts the document's text starts with, cut to those this system has. On a Chinese,
// Japanese or Korean desktop the system's font matching answers any family it lacks ("Segoe UI",
// "Arial") with a CJK font, whose apostrophes and quotes are full-width: a missing Latin font
// named first would draw English text in it.

/** The Latin families the document prefers, in order; the keywords only mean something on Apple systems. */
export const LATIN_FAMILIES = [
  "-apple-system",
  "BlinkMacSystemFont",
  "Segoe UI",
  "Noto Sans",
  "Helvetica Neue",
  "Helvetica",
  "Arial",
  "Liberation Sans",
  "DejaVu Sans",
  "Cantarell",
  "Ubuntu",
] as const;

/** The custom property of the document's Latin families (its stylesheet holds the full list). */
export const LATIN_PROPERTY = "--doc-latin";

// A name no system has: it shows what the system draws for a family it lacks.
const MISSING = '"quex-no-such-font"';
// Letters whose widths differ between nearly any two fonts.
const PROBE_TEXT = "mmmmmiiiiiWWW’“”0123";

function cssFamily(name: string): string {
  return name.startsWith("-") || name === "BlinkMacSystemFont" ? name : `"${name}"`;
}

/**
 * The families of `candidates` that `width` draws otherwise than a family the system lacks: those
 * it has. Empty when it draws them all alike (then the system's own answer serves).
 */
export function presentFamilies(candidates: readonly string[], width: (family: string) => number): string[] {
  const missing = width(MISSING);
  return candidates.filter((name) => Math.abs(width(cssFamily(name)) - missing) > 0.01);
}

/**
 * Measures the Latin families on this page and, when some are missing, sets the document's list to
 * those present. Runs once at start: the fonts of a system do not change while it reads.
 */
export function applyLatinFonts(doc: Document = document): void {
  const probe = doc.createElement("span");
  probe.textContent = PROBE_TEXT;
  probe.style.cssText = "position:absolute;visibility:hidden;white-space:nowrap;font-size:40px;left:-9999px;top:0";
  doc.body.append(probe);
  const present = presentFamilies(LATIN_FAMILIES, (family) => {
    probe.style.fontFamily = family;
    return probe.getBoundingClientRect().width;
  });
  probe.remove();
  if (present.length > 0 && present.length < LATIN_FAMILIES.length) {
    doc.documentElement.style.setProperty(LATIN_PROPERTY, present.map(cssFamily).join(", "));
  }
}

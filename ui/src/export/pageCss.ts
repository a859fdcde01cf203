// The export stylesheet: the page's own style sheets, rule by rule, as the browser serialises them.

/** Where the style sheets come from: the page's document, or a stand-in with the same shape. */
export interface StyleSheetSource {
  readonly styleSheets: ArrayLike<{ readonly cssRules: ArrayLike<{ readonly cssText: string }> }>;
}

/**
 * Every readable style sheet of `doc` in document order, each sheet's rules joined by line
 * breaks and the sheets put together with nothing between them. Unreadable sheets are skipped.
 */
export function collectPageCss(doc: StyleSheetSource = document): string {
  let css = "";
  for (const sheet of Array.from(doc.styleSheets)) {
    try {
      css += Array.from(sheet.cssRules, (rule) => rule.cssText).join("\n");
    } catch {
      // A sheet from another origin refuses its rules; nothing of it can be exported.
    }
  }
  return css;
}

// The document view's status bar: the status line, reading progress, size and the product.
import { message, say, sizeMessage, translate } from "../i18n";
import type { ViewProps } from "./flows";
import { shownSize } from "./format";
import { SHORT_VERSION } from "../version";

/** The product and version, first in the status bar's last segment. */
export const PRODUCT_LABEL = `QUEX ${SHORT_VERSION} · Folioscope`;

/** The status line, the reading progress, the size of what is shown (file or pasted text) and the product. */
export function StatusBar({ state }: Pick<ViewProps, "state">) {
  const progress = message("statusProgress", { n: Math.round(state.scrollProgress * 100) });
  const size = message("statusSize", { size: sizeMessage(shownSize(state.doc, state.pastedText)) });
  return (
    <footer className="statusbar no-print">
      <span>{say(state.lang, state.status)}</span>
      <span className="status-progress">{`📖 ${say(state.lang, progress)}`}</span>
      <span className="status-size">{`📄 ${say(state.lang, size)}`}</span>
      <span className="spacer" />
      <span>{`${PRODUCT_LABEL} · ${translate(state.lang, "statusLocal")}`}</span>
    </footer>
  );
}

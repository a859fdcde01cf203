// The document view's status bar: the status line, reading progress, size and the product.
import { say, sizeMessage, translate } from "../i18n";
import type { ViewProps } from "./flows";
import { SHORT_VERSION } from "../version";

/** The product and version, first in the status bar's last segment. */
export const PRODUCT_LABEL = `QUEX ${SHORT_VERSION} · Folioscope`;

/** The status line, the reading progress, the document's size and the product. */
export function StatusBar({ state }: Pick<ViewProps, "state">) {
  const { doc } = state;
  return (
    <footer className="statusbar no-print">
      <span>{say(state.lang, state.status)}</span>
      <span>{`📖 ${Math.round(state.scrollProgress * 100)}%`}</span>
      {doc && <span>{`📄 ${say(state.lang, sizeMessage(doc.size))}`}</span>}
      <span>{say(state.lang, sizeMessage(doc ? doc.size : 0))}</span>
      <span className="spacer" />
      <span>{`${PRODUCT_LABEL} · ${translate(state.lang, "statusLocal")}`}</span>
    </footer>
  );
}

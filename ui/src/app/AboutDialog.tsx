// The About dialog: the program's name, version and licence, and the notices of what it is built with.
import { useEffect, useRef, useState } from "react";
import { translate, type Lang, type PlainKey } from "../i18n";
import { APP_VERSION } from "../version";

/** The notices file the build writes beside the page. */
const NOTICES_URL = "/notices.txt";

function useNotices(): string | null {
  const [text, setText] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    fetch(NOTICES_URL)
      .then((r) => (r.ok ? r.text() : Promise.reject(new Error(`HTTP ${r.status}`))))
      .then((t) => live && setText(t))
      .catch((e: unknown) => {
        console.warn("[QUEX] the notices could not be read:", e);
        if (live) setText("");
      });
    return () => {
      live = false;
    };
  }, []);
  return text;
}

/** The dialog over the window; Escape, the Close button and a click beside it close it. */
export function AboutDialog({ lang, onClose }: { lang: Lang; onClose: () => void }) {
  const t = (key: PlainKey) => translate(lang, key);
  const notices = useNotices();
  const close = useRef<HTMLButtonElement>(null);
  useEffect(() => close.current?.focus(), []);
  return (
    <div className="about-backdrop no-print" onClick={(e) => e.target === e.currentTarget && onClose()}>
      <div
        className="about"
        role="dialog"
        aria-modal="true"
        aria-labelledby="qx-about-title"
        onKeyDown={(e) => {
          if (e.key !== "Escape") return;
          // The window's shortcuts would hand Escape to the reading pane.
          e.stopPropagation();
          onClose();
        }}
      >
        <h2 id="qx-about-title">QUEX</h2>
        <p className="about-version">
          {t("aboutVersion")} {APP_VERSION}
        </p>
        <p>{t("aboutLicence")}</p>
        <h3>{t("aboutNotices")}</h3>
        <pre className="about-notices" tabIndex={0}>
          {notices ?? "…"}
        </pre>
        <button ref={close} className="primary" onClick={onClose}>
          {t("close")}
        </button>
      </div>
    </div>
  );
}

// The top bar's menu: Print and About.
import { useState } from "react";
import { translate, type PlainKey } from "../i18n";
import { AboutDialog } from "./AboutDialog";
import type { ViewProps } from "./flows";
import { printDocument } from "./printing";

export function AppMenu({ viewer, state }: ViewProps) {
  const t = (key: PlainKey) => translate(state.lang, key);
  const [open, setOpen] = useState(false);
  const [about, setAbout] = useState(false);
  const choose = (act: () => void) => () => {
    setOpen(false);
    act();
  };
  return (
    <div
      className="app-menu"
      // Escape closes the items, as the menu button does a second time.
      onKeyDown={(e) => {
        if (e.key === "Escape") setOpen(false);
      }}
    >
      <button
        className="icon"
        title={t("menu")}
        aria-label={t("menu")}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        ☰
      </button>
      {open && (
        <div className="app-menu-items" role="menu">
          <button role="menuitem" onClick={choose(() => void printDocument(viewer))}>
            {t("print")}
          </button>
          <button role="menuitem" onClick={choose(() => setAbout(true))}>
            {t("about")}
          </button>
        </div>
      )}
      {about && <AboutDialog lang={state.lang} onClose={() => setAbout(false)} />}
    </div>
  );
}

// The interface language menu, in the top bar and on the home screen.
import { setLang } from "./controls";
import type { ViewerSession } from "./flows";
import { LANGUAGES, isLang, translate } from "../i18n";
import type { ViewerState } from "./state";

interface LanguageMenuProps {
  viewer: ViewerSession;
  state: ViewerState;
  /** Runs after a choice (the top bar hands the focus back to the reading pane). */
  onChosen?: () => void;
}

export function LanguageMenu({ viewer, state, onChosen }: LanguageMenuProps) {
  return (
    <select
      className="lang"
      title={translate(state.lang, "langTitle")}
      value={state.lang}
      onChange={(e) => {
        const lang = e.target.value;
        if (isLang(lang)) setLang(viewer, lang);
        onChosen?.();
      }}
    >
      {LANGUAGES.map((l) => (
        <option key={l.code} value={l.code}>
          {l.name}
        </option>
      ))}
    </select>
  );
}

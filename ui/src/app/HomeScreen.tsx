// The home screen (nothing open) and the paste screen.
import { useRef } from "react";
import { removeRecentEntry } from "./controls";
import { cancelPaste, openFile, previewPaste, runOpenDialog, startPaste, type ViewerSession } from "./flows";
import { openFolder, runOpenFolderDialog } from "./folders";
import { baseName, readablePath } from "./format";
import { say, shortcutLabel, translate, type PlainKey } from "../i18n";
import { LanguageMenu } from "./LanguageMenu";
import type { ViewerState } from "./state";

interface ScreenProps {
  viewer: ViewerSession;
  state: ViewerState;
}

const KEY_HINTS: readonly { keys: readonly string[]; text: PlainKey }[] = [
  { keys: [shortcutLabel("O")], text: "open" },
  { keys: [shortcutLabel("F")], text: "hk_search" },
  { keys: ["T"], text: "hk_theme" },
  { keys: ["S"], text: "hk_view" },
  { keys: ["+", "−"], text: "hk_font" },
  { keys: ["W"], text: "hk_close" },
];

/** Why the last open failed, and of which path: the home and paste screens have no status line. */
function Refusal({ state }: Pick<ScreenProps, "state">) {
  if (state.status.key !== "openFailed") return null;
  const said = say(state.lang, state.status);
  const path = state.refusedPath === null ? null : readablePath(state.refusedPath);
  return (
    <div className="home-refusal" role="alert">
      <p>{said}</p>
      {path !== null && !said.includes(path) && <p className="path">{path}</p>}
    </div>
  );
}

/** Logo, drop hint, Open and Paste, the recent files and the key hints. */
export function HomeScreen({ viewer, state }: ScreenProps) {
  const t = (key: PlainKey) => translate(state.lang, key);
  return (
    <div className="home">
      <div className="home-lang">
        <LanguageMenu viewer={viewer} state={state} />
      </div>
      <div className="home-card">
        <div className="logo">📄</div>
        <h1>QUEX</h1>
        <p className="subtitle">{t("home_subtitle")}</p>
        <Refusal state={state} />
        <div className="dropzone">
          <p className="drop-hint">{t("home_hint")}</p>
          <div className="drop-or">
            <span />
            {t("home_or")}
            <span />
          </div>
          <div className="home-actions">
            <button className="primary" onClick={() => void runOpenDialog(viewer)}>
              {t("open")}
            </button>
            <button onClick={() => void runOpenFolderDialog(viewer)}>{t("openFolder")}</button>
            <button className="paste" onClick={() => startPaste(viewer)}>
              {t("paste")}
            </button>
          </div>
        </div>
        {state.recent.length > 0 && (
          <div className="recent">
            <h3>{t("home_recent")}</h3>
            {state.recent.map((entry, i) => (
              // A hand-edited stored list may repeat a path, so the position is part of the key.
              <div className={entry.folder ? "recent-item folder" : "recent-item"} key={`${i}:${entry.path}`}>
                <button
                  className="link"
                  onClick={() => void (entry.folder ? openFolder(viewer, entry.path) : openFile(viewer, entry.path))}
                >
                  {baseName(entry.path)}
                </button>
                {entry.folder && <span className="badge">{`📁 ${t("folderMark")}`}</span>}
                <span className="path">{entry.path}</span>
                <button className="ghost" onClick={() => removeRecentEntry(viewer, entry)}>
                  {t("remove")}
                </button>
              </div>
            ))}
          </div>
        )}
        <div className="kbd-hints">
          {KEY_HINTS.map((hint) => (
            <span key={hint.text}>
              {hint.keys.map((k) => (
                <kbd key={k}>{k}</kbd>
              ))}{" "}
              {t(hint.text)}
            </span>
          ))}
        </div>
      </div>
    </div>
  );
}

/** The text area whose content Preview shows as pasted Markdown. */
export function PasteScreen({ viewer, state }: ScreenProps) {
  // The one control with state of its own: what is typed stays here until Preview.
  const area = useRef<HTMLTextAreaElement>(null);
  const t = (key: PlainKey) => translate(state.lang, key);
  return (
    <div className="home">
      <div className="home-card">
        <h1>{`📋 ${t("paste")}`}</h1>
        <Refusal state={state} />
        <textarea className="paste-area" rows={14} placeholder={t("pasteHere")} ref={area} />
        <div className="home-actions">
          <button className="primary" onClick={() => void previewPaste(viewer, area.current?.value ?? "")}>
            {t("renderBtn")}
          </button>
          <button className="ghost" onClick={() => cancelPaste(viewer)}>
            {t("cancel")}
          </button>
        </div>
      </div>
    </div>
  );
}

// The document view's top bar: history, the name and badges, search, view mode, exports, display and language.
import { fontBigger, fontSmaller, setAllowRemoteImages, setSearchText, setViewMode, toggleTheme } from "./controls";
import { runExportAction, type ExportAction } from "./exporting";
import { closeDocument, type ViewProps, type ViewerSession } from "./flows";
import { HistoryButtons } from "./HistoryButtons";
import { baseName, hitCountMessage, readablePath } from "./format";
import { say, translate, type PlainKey } from "../i18n";
import { focusReadingPane } from "./keyboard";
import { LanguageMenu } from "./LanguageMenu";
import { AppMenu } from "./AppMenu";
import type { ExportSource } from "./services";
import { hitCounter, stepHit } from "./searching";
import { VIEW_MODES, isViewMode } from "./state";

function exportSource(viewer: ViewerSession): ExportSource {
  return {
    state: viewer.store.get(),
    article: document.getElementById("qx-content"),
    shell: viewer.deps.shell,
    setStatus: (status) => viewer.store.set({ status }),
  };
}

const EXPORT_BUTTONS: readonly { icon: string; title: PlainKey; action: ExportAction }[] = [
  { icon: "📋", title: "copyRich", action: "copyAsRichText" },
  { icon: "🌐", title: "exportHtml", action: "exportHtml" },
  { icon: "📄", title: "exportWord", action: "exportWord" },
  { icon: "🖨️", title: "exportPdf", action: "exportPdf" },
];

/** The top bar: history, name and badges, search, view mode, exports, display and language, Close. */
export function TopBar({ viewer, state }: ViewProps) {
  const t = (key: PlainKey) => translate(state.lang, key);
  const { doc } = state;
  const warn = state.diagnostics.some((d) => d.severity === "warn" || d.severity === "error");
  return (
    <header className="topbar no-print">
      <div className="progress no-print" style={{ width: `${state.scrollProgress * 100}%` }} />
      <div className="title">
        <HistoryButtons viewer={viewer} state={state} />
        {/* Name, folder and encoding give way to the controls, down to a few letters of the name. */}
        <span className="name">
          <strong title={doc ? readablePath(doc.path) : t("pasted")}>
            {doc ? readablePath(doc.name) : t("pasted")}
          </strong>
          {doc && (
            <span className="meta" title={doc.path}>
              {baseName(doc.dir)}
            </span>
          )}
          {doc && (
            <span className="badge" title={doc.encoding}>
              {doc.encoding}
            </span>
          )}
        </span>
        <span className={`badge ${warn ? "warn" : "ok"}`}>{t(warn ? "hasHints" : "safeMode")}</span>
      </div>
      <div className="actions">
        <input
          className="search"
          placeholder={t("search")}
          aria-label={t("search")}
          value={state.searchText}
          onChange={(e) => setSearchText(viewer, e.target.value)}
          onKeyDown={(e) => {
            // Enter steps through the hits and the box keeps the focus, as in a browser's find bar.
            if (e.key !== "Enter" || e.nativeEvent.isComposing) return;
            e.preventDefault();
            void stepHit(viewer, e.shiftKey ? -1 : 1);
          }}
        />
        {/* The count sits inside the end of the search box, so the bar keeps its one row while a
            search is typed; "…" while the marks are still being placed. */}
        {state.searchText !== "" && (
          <span
            className="meta hits"
            role="status"
            title={state.hitCount === null ? undefined : say(state.lang, hitCountMessage(state.hitCount))}
            data-count={state.hitCount ?? undefined}
          >
            {hitCounter(state)}
          </span>
        )}
        <select
          className="view"
          title={t("viewMode")}
          value={state.viewMode}
          onChange={(e) => {
            const mode = e.target.value;
            if (isViewMode(mode)) setViewMode(viewer, mode);
            // The menu has done its job: the reading keys and shortcuts act again.
            focusReadingPane();
          }}
        >
          {VIEW_MODES.map((mode) => (
            <option key={mode} value={mode}>
              {t(mode)}
            </option>
          ))}
        </select>
        <div className="group" role="group" aria-label={t("exportGroup")}>
          {EXPORT_BUTTONS.map((b) => (
            <button
              key={b.action}
              className={state.exporting === b.action ? "icon busy" : "icon"}
              title={t(b.title)}
              aria-label={t(b.title)}
              aria-busy={state.exporting === b.action}
              disabled={state.exporting !== null && state.exporting !== b.action}
              onClick={() => void runExportAction(viewer, b.action, () => exportSource(viewer))}
            >
              {b.icon}
            </button>
          ))}
        </div>
        <div className="group" role="group" aria-label={t("displayGroup")}>
          <button
            className="icon"
            title={t("fontSmaller")}
            aria-label={t("fontSmaller")}
            onClick={() => fontSmaller(viewer)}
          >
            A−
          </button>
          <button
            className="icon"
            title={t("fontBigger")}
            aria-label={t("fontBigger")}
            onClick={() => fontBigger(viewer)}
          >
            A＋
          </button>
          <button className="icon" title={t("theme")} aria-label={t("theme")} onClick={() => toggleTheme(viewer)}>
            {state.theme === "dark" ? "☀️" : "🌙"}
          </button>
        </div>
        <LanguageMenu viewer={viewer} state={state} onChosen={focusReadingPane} />
        {/* The long label is the tooltip and the accessible name; the bar shows a picture. */}
        <label className="chk" title={t("allowRemoteTitle")}>
          <input
            type="checkbox"
            aria-label={t("remote")}
            checked={state.allowRemoteImages}
            onChange={(e) => {
              setAllowRemoteImages(viewer, e.target.checked);
              focusReadingPane();
            }}
          />
          <span className="chk-icon" aria-hidden="true">
            🖼️
          </span>
        </label>
        <AppMenu viewer={viewer} state={state} />
        <button className="ghost" onClick={() => closeDocument(viewer)}>
          {t("close")}
        </button>
      </div>
    </header>
  );
}

// The document view: top bar, side bar, reading pane, overlays and status bar.
import { memo, useLayoutEffect, useMemo, useRef, useState } from "react";
import { formatFrontMatterData, type HeadingEntry } from "../render";
import {
  closeLightbox,
  fontBigger,
  fontSmaller,
  openLightbox,
  setAllowRemoteImages,
  setLang,
  setSearchText,
  setViewMode,
  toggleFrontMatter,
  toggleTheme,
} from "./controls";
import { runExportAction, type ExportStage } from "./exporting";
import { closeDocument, type Viewer } from "./flows";
import { baseName, formatSize, searchResultTexts } from "./format";
import { hasFrontMatterData } from "./frontMatter";
import { LANGUAGES, isLang, translate, type TextKey } from "./i18n";
import {
  canRehighlight,
  insertArticle,
  insertionCount,
  rehighlightArticle,
  settledInsertion,
  type SettledInsertion,
} from "./insertion";
import { scrollToId, scrollToTop } from "./scroll";
import type { ExportContext } from "./stages";
import { VIEW_MODES, currentPath, displayedText, isViewMode, type ViewerState } from "./state";

interface ViewProps {
  viewer: Viewer;
  state: ViewerState;
}

/** Results the side bar lists at most. */
export const RESULTS_SHOWN = 50;

/** The last status-bar segment. */
export const STATUS_TAGLINE = "QUEX 0.1 · Folioscope · 本地渲染 · 默认阻止脚本与远程资源";

/**
 * Fills the article whenever the result, a setting it depends on or the article element itself
 * changes; the layout effect puts the HTML in before the browser paints the empty article.
 * When only the search text changed since an insertion that ran to its end, the marks are redone
 * in place: a fresh insertion would rebuild the very same enhanced content first.
 */
function useArticleInsertion(viewer: Viewer, state: ViewerState, article: HTMLElement | null): void {
  const { renderResult, allowRemoteImages, theme, lang, searchText } = state;
  const path = currentPath(state);
  const settled = useRef<SettledInsertion | null>(null);
  useLayoutEffect(() => {
    if (!article || !renderResult) return;
    const stages = viewer.deps.stages;
    const inputs = [article, renderResult, allowRemoteImages, theme, lang, path];
    if (settled.current && canRehighlight(article, settled.current, inputs)) {
      settled.current = rehighlightArticle(article, settled.current, searchText, {
        clear: stages.clearHits,
        highlight: stages.highlightHits,
      });
      return;
    }
    settled.current = null;
    const inserted = insertArticle(article, {
      html: renderResult.html,
      searchText,
      prepare: (html) => stages.prepareContent(html, allowRemoteImages),
      enhance: (el, isCurrent) =>
        stages.enhanceContent(el, path, {
          allowRemoteImages,
          theme,
          lang,
          openLightbox: (src) => openLightbox(viewer, src),
          isCurrent,
        }),
      highlight: (el, text) => stages.highlightHits(el, text),
    });
    const count = insertionCount(article);
    void inserted.then((done) => {
      if (done && insertionCount(article) === count) settled.current = settledInsertion(inputs, count, renderResult.html);
    });
  }, [viewer, article, renderResult, allowRemoteImages, theme, lang, path, searchText]);
}

function exportContext(viewer: Viewer): ExportContext {
  return {
    state: viewer.store.get(),
    article: document.getElementById("qx-content"),
    shell: viewer.deps.shell,
    setStatus: (status) => viewer.store.set({ status }),
  };
}

const EXPORT_BUTTONS: readonly { icon: string; title: TextKey; stage: ExportStage }[] = [
  { icon: "📋", title: "copyRich", stage: "copyAsRichText" },
  { icon: "🌐", title: "exportHtml", stage: "exportToHtml" },
  { icon: "📄", title: "exportWord", stage: "runWordExport" },
  { icon: "🖨️", title: "exportPdf", stage: "runPdfExport" },
];

function TopBar({ viewer, state }: ViewProps) {
  const t = (key: TextKey) => translate(state.lang, key);
  const { doc } = state;
  const warn = state.diagnostics.some((d) => d.severity === "warn" || d.severity === "error");
  return (
    <header className="topbar no-print">
      <div className="progress no-print" style={{ width: `${state.scrollProgress * 100}%` }} />
      <div className="title">
        <strong>{doc ? doc.name : t("pasted")}</strong>
        {doc && (
          <span className="meta" title={doc.path}>
            {baseName(doc.dir)}
          </span>
        )}
        {doc && <span className="badge">{doc.encoding}</span>}
        <span className={`badge ${warn ? "warn" : "ok"}`}>{t(warn ? "hasHints" : "safeMode")}</span>
      </div>
      <div className="actions">
        <input
          className="search"
          placeholder={t("search")}
          value={state.searchText}
          onChange={(e) => setSearchText(viewer, e.target.value)}
        />
        {state.searchText !== "" && <span className="meta">{`${state.hitLines.length} ${t("hits")}`}</span>}
        <select
          title={t("viewMode")}
          value={state.viewMode}
          onChange={(e) => {
            const mode = e.target.value;
            if (isViewMode(mode)) setViewMode(viewer, mode);
          }}
        >
          {VIEW_MODES.map((mode) => (
            <option key={mode} value={mode}>
              {t(mode)}
            </option>
          ))}
        </select>
        <span className="vsep" />
        {EXPORT_BUTTONS.map((b) => (
          <button
            key={b.stage}
            className={state.exporting === b.stage ? "icon busy" : "icon"}
            title={t(b.title)}
            aria-busy={state.exporting === b.stage}
            disabled={state.exporting !== null && state.exporting !== b.stage}
            onClick={() => void runExportAction(viewer, b.stage, () => exportContext(viewer))}
          >
            {b.icon}
          </button>
        ))}
        <span className="vsep" />
        <button className="icon" title={t("fontSmaller")} onClick={() => fontSmaller(viewer)}>
          A−
        </button>
        <button className="icon" title={t("fontBigger")} onClick={() => fontBigger(viewer)}>
          A＋
        </button>
        <button className="icon" title={t("theme")} onClick={() => toggleTheme(viewer)}>
          {state.theme === "dark" ? "☀️" : "🌙"}
        </button>
        <select
          className="lang"
          title={t("langTitle")}
          value={state.lang}
          onChange={(e) => {
            const lang = e.target.value;
            if (isLang(lang)) setLang(viewer, lang);
          }}
        >
          {LANGUAGES.map((l) => (
            <option key={l.code} value={l.code}>
              {l.name}
            </option>
          ))}
        </select>
        <label className="chk" title={t("allowRemoteTitle")}>
          <input
            type="checkbox"
            checked={state.allowRemoteImages}
            onChange={(e) => setAllowRemoteImages(viewer, e.target.checked)}
          />
          {t("remote")}
        </label>
        <button className="ghost" onClick={() => closeDocument(viewer)}>
          {t("close")}
        </button>
      </div>
    </header>
  );
}

function FrontMatterPanel({ viewer, state, data }: ViewProps & { data: unknown }) {
  const open = state.frontMatterOpen;
  // Formatting is bounded but not free; do it once per result, and only while the panel is open.
  const text = useMemo(() => (open ? formatFrontMatterData(data) : ""), [open, data]);
  return (
    <>
      <h3 style={{ cursor: "pointer" }} onClick={() => toggleFrontMatter(viewer)}>
        {`Front Matter ${open ? "▾" : "▸"}`}
      </h3>
      {open && <pre className="fm">{text}</pre>}
    </>
  );
}

// Memoised: scrolling re-renders the view on every event, and long documents have many headings.
const Outline = memo(function Outline({ headings, activeId }: { headings: readonly HeadingEntry[]; activeId: string | null }) {
  return (
    <nav className="outline">
      {headings.map((h, i) => (
        // Ids can repeat within one document, so the position keys the entry.
        <a
          key={i}
          className={`lv-${h.level}${h.id === activeId ? " active" : ""}`}
          href={`#${h.id}`}
          onClick={(e) => {
            e.preventDefault();
            scrollToId(h.id, true);
          }}
        >
          {h.text}
        </a>
      ))}
    </nav>
  );
});

function SearchResults({ viewer, text, hitLines }: { viewer: Viewer; text: string; hitLines: readonly number[] }) {
  const entries = useMemo(() => searchResultTexts(text, hitLines.slice(0, RESULTS_SHOWN)), [text, hitLines]);
  return (
    <ul className="diags">
      {entries.map((entry, i) => (
        <li key={i}>
          <button className="link" onClick={() => viewer.deps.stages.scrollToHit(i)}>
            {entry}
          </button>
        </li>
      ))}
    </ul>
  );
}

function Sidebar({ viewer, state }: ViewProps) {
  const t = (key: TextKey) => translate(state.lang, key);
  const headings = state.renderResult?.headings ?? [];
  const fmData: unknown = state.renderResult?.frontMatter.data;
  return (
    <aside className="sidebar no-print">
      {headings.length > 0 && (
        <>
          <h3>{t("outline")}</h3>
          <Outline headings={headings} activeId={state.activeHeadingId} />
        </>
      )}
      {hasFrontMatterData(fmData) && <FrontMatterPanel viewer={viewer} state={state} data={fmData} />}
      {state.diagnostics.length > 0 && (
        <>
          <h3>{t("diag")}</h3>
          <ul className="diags">
            {state.diagnostics.map((d, i) => (
              <li key={i} className={d.severity}>
                {d.message}
              </li>
            ))}
          </ul>
        </>
      )}
      {state.hitLines.length > 0 && (
        <>
          <h3>{t("searchResults")}</h3>
          <SearchResults viewer={viewer} text={displayedText(state)} hitLines={state.hitLines} />
        </>
      )}
    </aside>
  );
}

function StatusBar({ state }: Pick<ViewProps, "state">) {
  const { doc } = state;
  return (
    <footer className="statusbar no-print">
      <span>{state.status}</span>
      <span>{`📖 ${Math.round(state.scrollProgress * 100)}%`}</span>
      {doc && <span>{`📄 ${formatSize(doc.size)}`}</span>}
      <span>{formatSize(doc ? doc.size : 0)}</span>
      <span className="spacer" />
      <span>{STATUS_TAGLINE}</span>
    </footer>
  );
}

/** The whole document view of an open file or previewed pasted text. */
export function DocumentView({ viewer, state }: ViewProps) {
  const [article, setArticle] = useState<HTMLElement | null>(null);
  useArticleInsertion(viewer, state, article);
  const { viewMode } = state;
  return (
    <div className="app">
      <TopBar viewer={viewer} state={state} />
      <div className={`body mode-${viewMode}`}>
        <Sidebar viewer={viewer} state={state} />
        <main className="content">
          {viewMode !== "source" && (
            <article
              className="qx-content"
              id="qx-content"
              ref={setArticle}
              style={{ fontSize: `${Number((state.fontScale * 100).toFixed(2))}%` }}
              onClick={(e) => viewer.deps.stages.handleContentClick(e.nativeEvent)}
            />
          )}
          {viewMode !== "rendered" && <pre className="source">{displayedText(state)}</pre>}
        </main>
      </div>
      {state.scrollProgress > 0.25 && (
        <button className="to-top no-print" title="回到顶部" onClick={() => scrollToTop()}>
          ↑
        </button>
      )}
      {state.lightboxSrc !== null && (
        <div className="lightbox no-print" onClick={() => closeLightbox(viewer)}>
          <img src={state.lightboxSrc} alt="" />
          <span className="lightbox-tip">点击任意处或按 Esc 关闭</span>
        </div>
      )}
      <StatusBar state={state} />
    </div>
  );
}

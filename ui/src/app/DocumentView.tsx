// The document view: top bar, side bar, reading pane, overlays and status bar.
import { memo, useLayoutEffect, useMemo, useRef, useState } from "react";
import { formatFrontMatterData, hasFrontMatterData, type HeadingEntry } from "../render";
import {
  closeLightbox,
  fontBigger,
  fontSmaller,
  openLightbox,
  setAllowRemoteImages,
  setSearchText,
  setSidebarTab,
  setViewMode,
  toggleFrontMatter,
  jumpToHeading,
  toggleTheme,
} from "./controls";
import { runExportAction, type ExportAction } from "./exporting";
import { closeDocument, type ViewerSession } from "./flows";
import { FileTree } from "./FileTree";
import { HistoryButtons } from "./HistoryButtons";
import { followLink } from "./following";
import { baseName, readablePath, searchResultMessages } from "./format";
import { say, sizeMessage, translate, type Lang, type PlainKey } from "../i18n";
import {
  canRehighlight,
  insertArticle,
  insertionCount,
  showFirstScreen,
  rehighlightArticle,
  settledInsertion,
  type SettledInsertion,
  whenSettled,
} from "./insertion";
import { focusReadingPane } from "./keyboard";
import { LanguageMenu } from "./LanguageMenu";
import { scrollToTop } from "./scroll";
import type { ExportSource } from "./services";
import { VIEW_MODES, currentPath, displayedText, isViewMode, type SidebarTab, type ViewerState } from "./state";

interface ViewProps {
  viewer: ViewerSession;
  state: ViewerState;
}

/** The product and version, first in the status bar's last segment. */
export const PRODUCT_LABEL = "QUEX 0.1 · Folioscope";

/** Results the side bar lists at most. */
export const RESULTS_SHOWN = 50;

/**
 * Fills the article whenever the result, a setting it depends on or the article element itself
 * changes; the layout effect puts the HTML in before the browser paints the empty article.
 * When only the search text changed since an insertion that ran to its end, the marks are redone
 * in place: a fresh insertion would rebuild the very same enhanced content first.
 */
function useArticleInsertion(viewer: ViewerSession, state: ViewerState, article: HTMLElement | null): void {
  const { renderResult, allowRemoteImages, theme, lang, searchText } = state;
  const path = currentPath(state);
  // Pasted text is the same document only while it is the same text.
  const documentKey = state.doc ? path : `paste:${state.pastedText ?? ""}`;
  const settled = useRef<SettledInsertion | null>(null);
  const ahead = state.firstScreen !== null && state.firstScreen.text === displayedText(state) ? state.firstScreen.html : null;
  useLayoutEffect(() => {
    // A long document's beginning, until its whole render is in; not where the reader is taken
    // further down (Back, a link to a heading), which the whole insertion does.
    if (!article || renderResult || ahead === null || viewer.place.arrivesSomewhere(documentKey)) return;
    showFirstScreen(article, viewer.deps.services.prepareContent(ahead, allowRemoteImages, lang));
    const pane = article.closest("main");
    if (pane) pane.scrollTop = 0;
    viewer.place.letGo();
    reportFirstPaint(viewer, path, article, false);
  }, [viewer, article, renderResult, ahead, documentKey, path, allowRemoteImages, lang]);
  useLayoutEffect(() => {
    if (!article || !renderResult) return;
    const services = viewer.deps.services;
    const inputs = [article, renderResult, allowRemoteImages, theme, lang, path];
    if (settled.current && canRehighlight(article, settled.current, inputs)) {
      const redo = rehighlightArticle(article, settled.current, searchText, services.highlightHits);
      settled.current = redo.settled;
      return;
    }
    settled.current = null;
    const inserted = insertArticle(article, {
      html: renderResult.html,
      parts: renderResult.parts,
      searchText,
      prepare: (html) => services.prepareContent(html, allowRemoteImages, lang),
      enhance: (el, isCurrent) =>
        services.enhanceContent(el, path, {
          allowRemoteImages,
          theme,
          lang,
          openLightbox: (src) => openLightbox(viewer, src),
          isCurrent,
        }),
      highlight: (el, text, isCurrent) => services.highlightHits(el, text, isCurrent),
      // A re-insertion of the same document (a reload, a theme switch) keeps the reader's place.
      keepPlace: (el, hadContent) => viewer.place.acrossInsertion(el, documentKey, hadContent),
    });
    // Pieces are built aside and go in later, all at once.
    reportFirstPaint(viewer, path, article, (renderResult.parts?.length ?? 0) > 1);
    const count = insertionCount(article);
    void inserted.then((done) => {
      if (done && insertionCount(article) === count) settled.current = settledInsertion(inputs, count, renderResult.html);
    });
  }, [viewer, article, renderResult, allowRemoteImages, theme, lang, path, searchText]);
}

/**
 * Once the article shows content of the document opened last and two frames have passed, writes
 * how long after the arrival of its text that first screen was painted (a line the benchmarks read).
 */
function reportFirstPaint(viewer: ViewerSession, path: string, article: HTMLElement, later: boolean): void {
  const pending = viewer.firstPaint;
  if (!pending || pending.path !== path) return;
  const painted = () => {
    if (viewer.firstPaint !== pending) return;
    viewer.firstPaint = null;
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        console.log(`[QUEX] First screen painted ${Math.round(performance.now() - pending.since)} ms after the text arrived`);
      }),
    );
  };
  if (!later) return painted();
  const observer = new MutationObserver(() => {
    observer.disconnect();
    painted();
  });
  observer.observe(article, { childList: true });
}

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
  { icon: "🌐", title: "exportHtml", action: "exportToHtml" },
  { icon: "📄", title: "exportWord", action: "runWordExport" },
  { icon: "🖨️", title: "exportPdf", action: "runPdfExport" },
];

function TopBar({ viewer, state }: ViewProps) {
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
          <strong title={doc ? readablePath(doc.path) : t("pasted")}>{doc ? readablePath(doc.name) : t("pasted")}</strong>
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
        />
        {/* The count sits inside the end of the search box; its word is there for reading aloud
            and the tooltip, so the bar keeps its one row while a search is typed. */}
        {state.searchText !== "" && (
          <span className="meta hits" title={`${state.hitLines.length} ${t("hits")}`}>
            {state.hitLines.length}
            <span className="hits-word">{` ${t("hits")}`}</span>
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
          <button className="icon" title={t("fontSmaller")} aria-label={t("fontSmaller")} onClick={() => fontSmaller(viewer)}>
            A−
          </button>
          <button className="icon" title={t("fontBigger")} aria-label={t("fontBigger")} onClick={() => fontBigger(viewer)}>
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
      <h3>
        <button
          type="button"
          className="fm-toggle"
          aria-expanded={open}
          aria-controls="qx-front-matter"
          onClick={() => toggleFrontMatter(viewer)}
        >
          {`${translate(state.lang, "fm")} ${open ? "▾" : "▸"}`}
        </button>
      </h3>
      {open && (
        <pre className="fm" id="qx-front-matter">
          {text}
        </pre>
      )}
    </>
  );
}

// Memoised: scrolling re-renders the view on every event, and long documents have many headings.
const Outline = memo(function Outline({
  viewer,
  headings,
  activeId,
}: {
  viewer: ViewerSession;
  headings: readonly HeadingEntry[];
  activeId: string | null;
}) {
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
            jumpToHeading(viewer, h.id);
            // The reading keys go on from the heading just reached.
            focusReadingPane();
          }}
        >
          {h.text}
        </a>
      ))}
    </nav>
  );
});

// Marks are placed near the reader first: the k-th one of the page is known once all are in.
async function scrollToHitWhenMarked(viewer: ViewerSession, k: number): Promise<void> {
  const article = document.getElementById("qx-content");
  if (article) await whenSettled(article, MARKS_WAIT_MS);
  viewer.deps.services.scrollToHit(k);
}

/** How long a click on a search result waits at most for the marks to be all in place. */
const MARKS_WAIT_MS = 20_000;

function SearchResults({
  viewer,
  lang,
  text,
  hitLines,
}: {
  viewer: ViewerSession;
  lang: Lang;
  text: string;
  hitLines: readonly number[];
}) {
  const entries = useMemo(
    () => searchResultMessages(text, hitLines.slice(0, RESULTS_SHOWN)).map((m) => say(lang, m)),
    [lang, text, hitLines],
  );
  return (
    <ul className="diags">
      {entries.map((entry, i) => (
        <li key={i}>
          <button className="link" onClick={() => void scrollToHitWhenMarked(viewer, i)}>
            {entry}
          </button>
        </li>
      ))}
    </ul>
  );
}

// The outline, front matter, hints and search results of the shown text.
function DocumentPanels({ viewer, state }: ViewProps) {
  const t = (key: PlainKey) => translate(state.lang, key);
  const headings = state.renderResult?.headings ?? [];
  const fmData: unknown = state.renderResult?.frontMatter.data;
  return (
    <>
      {headings.length > 0 && (
        <>
          <h3>{t("outline")}</h3>
          <Outline viewer={viewer} headings={headings} activeId={state.activeHeadingId} />
        </>
      )}
      {hasFrontMatterData(fmData) && <FrontMatterPanel viewer={viewer} state={state} data={fmData} />}
      {state.diagnostics.length > 0 && (
        <>
          <h3>{t("diag")}</h3>
          <ul className="diags">
            {state.diagnostics.map((d, i) => (
              <li key={i} className={d.severity}>
                {say(state.lang, d.message)}
              </li>
            ))}
          </ul>
        </>
      )}
      {state.hitLines.length > 0 && (
        <>
          <h3>{t("searchResults")}</h3>
          <SearchResults viewer={viewer} lang={state.lang} text={displayedText(state)} hitLines={state.hitLines} />
        </>
      )}
    </>
  );
}

const SIDEBAR_TABS: readonly { tab: SidebarTab; text: PlainKey }[] = [
  { tab: "outline", text: "outline" },
  { tab: "files", text: "files" },
];

/** The side bar; in folder mode with two tabs, the document's panels and the folder's files. */
function Sidebar({ viewer, state }: ViewProps) {
  const { folder } = state;
  if (!folder) {
    return (
      <aside className="sidebar no-print">
        <DocumentPanels viewer={viewer} state={state} />
      </aside>
    );
  }
  return (
    <aside className="sidebar no-print">
      <div className="tabs" role="tablist">
        {SIDEBAR_TABS.map(({ tab, text }) => (
          <button
            key={tab}
            role="tab"
            id={`qx-tab-${tab}`}
            aria-selected={state.sidebarTab === tab}
            aria-controls="qx-tab-panel"
            onClick={() => setSidebarTab(viewer, tab)}
          >
            {translate(state.lang, text)}
          </button>
        ))}
      </div>
      <div role="tabpanel" id="qx-tab-panel" aria-labelledby={`qx-tab-${state.sidebarTab}`}>
        {state.sidebarTab === "files" ? (
          <FileTree viewer={viewer} folder={folder} shownPath={state.doc?.path ?? null} lang={state.lang} />
        ) : (
          <DocumentPanels viewer={viewer} state={state} />
        )}
      </div>
    </aside>
  );
}

function StatusBar({ state }: Pick<ViewProps, "state">) {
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

/** The whole document view of an open file or previewed pasted text. */
export function DocumentView({ viewer, state }: ViewProps) {
  const [article, setArticle] = useState<HTMLElement | null>(null);
  useArticleInsertion(viewer, state, article);
  const { viewMode } = state;
  const follow = (href: string, newWindow: boolean) => void followLink(viewer, href, newWindow);
  return (
    <div className="app">
      <TopBar viewer={viewer} state={state} />
      {/* The panes come first in the tab order (one Tab from the toolbar); the side bar is
          drawn at the left by the stylesheet. In split mode each half scrolls on its own. */}
      <div className={`body mode-${viewMode}`}>
        <main className="content" tabIndex={0} aria-label={translate(state.lang, "readingPane")}>
          {viewMode !== "source" && (
            <article
              className="qx-content"
              id="qx-content"
              ref={setArticle}
              style={{ fontSize: `${Number((state.fontScale * 100).toFixed(2))}%` }}
              onClick={(e) => viewer.deps.services.handleContentClick(e.nativeEvent, state.lang, follow)}
              // A middle click would open the link in a new window: it takes the same gate.
              onAuxClick={(e) => e.button === 1 && viewer.deps.services.handleContentClick(e.nativeEvent, state.lang, follow)}
            />
          )}
          {viewMode === "source" && <pre className="source">{displayedText(state)}</pre>}
        </main>
        {viewMode === "split" && (
          <pre className="source pane" tabIndex={0} aria-label={translate(state.lang, "source")}>
            {displayedText(state)}
          </pre>
        )}
        <Sidebar viewer={viewer} state={state} />
      </div>
      {state.scrollProgress > 0.25 && (
        <button className="to-top no-print" title={translate(state.lang, "toTop")} onClick={() => scrollToTop()}>
          ↑
        </button>
      )}
      {state.lightboxSrc !== null && (
        <div className="lightbox no-print" onClick={() => closeLightbox(viewer)}>
          <img src={state.lightboxSrc} alt="" />
          <span className="lightbox-tip">{translate(state.lang, "lightboxTip")}</span>
        </div>
      )}
      <StatusBar state={state} />
    </div>
  );
}

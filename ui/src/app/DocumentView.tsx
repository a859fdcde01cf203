// The document view: top bar, side bar, reading pane, overlays and status bar.
import { useLayoutEffect, useMemo, useRef, useState } from "react";
import { closeLightbox, openLightbox } from "./controls";
import { documentLanguage } from "../render/language";
import { imageBoxesOf, type ViewProps, type ViewerSession } from "./flows";
import { applyImageBoxes } from "../enhance/imageBoxes";
import { followLink } from "./following";
import { FrontMatterView } from "./FrontMatterView";
import { Lightbox } from "./Lightbox";
import { translate } from "../i18n";
import {
  canRehighlight,
  insertArticle,
  insertionCount,
  showFirstScreen,
  rehighlightArticle,
  settledInsertion,
  type SettledInsertion,
} from "./insertion";
import { scrollToTop } from "./scroll";
import { currentPath, displayedText, type ViewerState } from "./state";
import { hitsPlaced, searchQuery } from "./searching";
import { Sidebar } from "./Sidebar";
import { SourceView } from "./SourceView";
import { StatusBar } from "./StatusBar";
import { TopBar } from "./TopBar";

/**
 * Fills the article whenever the result, a setting it depends on or the article element itself
 * changes; the layout effect puts the HTML in before the browser paints the empty article.
 * When only the search text changed since an insertion that ran to its end, the marks are redone
 * in place: a fresh insertion would rebuild the very same enhanced content first.
 */
function useArticleInsertion(viewer: ViewerSession, state: ViewerState, article: HTMLElement | null): void {
  const { renderResult, allowRemoteImages, theme, lang, searchText, searchCase, searchWord, boundary } = state;
  const path = currentPath(state);
  // Pasted text is the same document only while it is the same text.
  const documentKey = state.doc ? path : `paste:${state.pastedText ?? ""}`;
  const settled = useRef<SettledInsertion | null>(null);
  const ahead =
    state.firstScreen !== null && state.firstScreen.text === displayedText(state) ? state.firstScreen.html : null;
  useLayoutEffect(() => {
    // A long document's beginning, until its whole render is in; not where the reader is taken
    // further down (Back, a link to a heading), which the whole insertion does.
    if (!article || renderResult || ahead === null || viewer.place.arrivesSomewhere(documentKey)) return;
    const first = viewer.deps.services.prepareContent(ahead, allowRemoteImages, lang);
    applyImageBoxes(first, imageBoxesOf(viewer, path, boundary));
    // Its images and controls make it look as the whole will, for as long as it is shown.
    const shown = first.firstChild;
    showFirstScreen(article, first);
    void viewer.deps.services.enhanceFirstScreen(article, path, {
      allowRemoteImages,
      theme,
      lang,
      folderRoot: boundary,
      openLightbox: (src, alt) => openLightbox(viewer, src, alt),
      isCurrent: () => shown !== null && shown.parentNode === article,
    });
    const pane = article.closest("main");
    if (pane) pane.scrollTop = 0;
    viewer.place.letGo();
    reportFirstPaint(viewer, path, article, false);
  }, [viewer, article, renderResult, ahead, documentKey, path, boundary, allowRemoteImages, theme, lang]);
  useLayoutEffect(() => {
    if (!article || !renderResult) return;
    const services = viewer.deps.services;
    const inputs = [article, renderResult, allowRemoteImages, theme, lang, path, boundary];
    const search = searchQuery({ searchText, searchCase, searchWord });
    const placed = (done: boolean) => done && hitsPlaced(viewer, article);
    if (settled.current && canRehighlight(article, settled.current, inputs)) {
      const redo = rehighlightArticle(article, settled.current, search, services.highlightHits);
      settled.current = redo.settled;
      void redo.done.then(placed);
      return;
    }
    settled.current = null;
    const boxes = imageBoxesOf(viewer, path, boundary);
    const inserted = insertArticle(article, {
      html: renderResult.html,
      parts: renderResult.parts,
      search,
      prepare: (html) => {
        const content = services.prepareContent(html, allowRemoteImages, lang);
        applyImageBoxes(content, boxes);
        return content;
      },
      enhance: (el, isCurrent) =>
        services.enhanceContent(el, path, {
          allowRemoteImages,
          theme,
          lang,
          folderRoot: boundary,
          openLightbox: (src, alt) => openLightbox(viewer, src, alt),
          isCurrent,
        }),
      highlight: (el, query, isCurrent) => services.highlightHits(el, query, isCurrent),
      // A re-insertion of the same document (a reload, a theme switch) keeps the reader's place.
      keepPlace: (el, hadContent) => viewer.place.acrossInsertion(el, documentKey, hadContent),
    });
    // Pieces are built aside and go in later, all at once.
    reportFirstPaint(viewer, path, article, (renderResult.parts?.length ?? 0) > 1);
    const count = insertionCount(article);
    void inserted.then((done) => {
      if (done && insertionCount(article) === count)
        settled.current = settledInsertion(inputs, count, renderResult.html);
      placed(done);
    });
  }, [
    viewer,
    article,
    renderResult,
    allowRemoteImages,
    theme,
    lang,
    path,
    documentKey,
    boundary,
    searchText,
    searchCase,
    searchWord,
  ]);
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
        console.log(
          `[QUEX] First screen painted ${Math.round(performance.now() - pending.since)} ms after the text arrived`,
        );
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

/** The whole document view of an open file or previewed pasted text. */
export function DocumentView({ viewer, state }: ViewProps) {
  const [article, setArticle] = useState<HTMLElement | null>(null);
  useArticleInsertion(viewer, state, article);
  const { viewMode } = state;
  const text = displayedText(state);
  const frontMatter = state.renderResult?.frontMatter.data;
  const lang = useMemo(() => documentLanguage(frontMatter, text) || undefined, [frontMatter, text]);
  // The source view opens at the reader's place, before it is painted.
  useLayoutEffect(() => viewer.place.viewShown(viewMode), [viewer, viewMode]);
  const follow = (href: string, newWindow: boolean) => void followLink(viewer, href, newWindow);
  return (
    <div className="app">
      <TopBar viewer={viewer} state={state} />
      {/* The panes come first in the tab order (one Tab from the toolbar); the side bar is
          drawn at the left by the stylesheet. In split mode each half scrolls on its own. */}
      <div className={`body mode-${viewMode}`}>
        <main className="content" tabIndex={0} aria-label={translate(state.lang, "readingPane")}>
          {viewMode !== "source" && state.renderResult && (
            <FrontMatterView frontMatter={state.renderResult.frontMatter} />
          )}
          {viewMode !== "source" && (
            <article
              className="qx-content"
              id="qx-content"
              lang={lang}
              ref={setArticle}
              style={{ fontSize: `${Number((state.fontScale * 100).toFixed(2))}%` }}
              onClick={(e) => viewer.deps.services.handleContentClick(e.nativeEvent, state.lang, follow)}
              // A middle click would open the link in a new window: it takes the same gate.
              onAuxClick={(e) =>
                e.button === 1 && viewer.deps.services.handleContentClick(e.nativeEvent, state.lang, follow)
              }
            />
          )}
          {viewMode === "source" && <SourceView viewer={viewer} state={state} />}
        </main>
        {viewMode === "split" && <SourceView viewer={viewer} state={state} pane />}
        <Sidebar viewer={viewer} state={state} />
      </div>
      {state.scrollProgress > 0.25 && (
        <button className="to-top no-print" title={translate(state.lang, "toTop")} onClick={() => scrollToTop()}>
          ↑
        </button>
      )}
      {state.lightboxSrc !== null && (
        <Lightbox
          src={state.lightboxSrc}
          alt={state.lightboxAlt}
          lang={state.lang}
          onClose={() => closeLightbox(viewer)}
        />
      )}
      <StatusBar state={state} />
    </div>
  );
}

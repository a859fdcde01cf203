// The document view's side bar: the search and its results, the outline, the front matter and the diagnostics, and in folder mode the file tree.
import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { hasFrontMatterData, type HeadingEntry } from "../render";
import { RAW_FRONT_MATTER_MAX } from "./FrontMatterView";
import { setSearchCase, setSearchWord, setSidebarTab, toggleFrontMatter, jumpToHeading } from "./controls";
import { hitContext, hitMarks, type HitContext } from "../enhance/search";
import type { ViewProps, ViewerSession } from "./flows";
import { FileTree } from "./FileTree";
import { message, say, translate, type Lang, type PlainKey } from "../i18n";
import { focusReadingPane } from "./keyboard";
import { goToHit, hitCounter, searchedPane, stepHit } from "./searching";
import type { SidebarTab } from "./state";

// The YAML as written, which the table above the document shows as keys and values.
function FrontMatterPanel({ viewer, state, raw }: ViewProps & { raw: string }) {
  const open = state.frontMatterOpen;
  const text = open ? raw.slice(0, RAW_FRONT_MATTER_MAX) : "";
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

// Memoised: scrolling re-renders the view once a frame, and long documents have many headings.
const Outline = memo(function Outline({
  viewer,
  headings,
  activeId,
}: {
  viewer: ViewerSession;
  headings: readonly HeadingEntry[];
  activeId: string | null;
}) {
  const parts = useMemo(() => outlineParts(headings), [headings]);
  const nav = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    const entry = nav.current?.querySelector<HTMLElement>("a.active");
    const bar = nav.current?.closest<HTMLElement>(".sidebar");
    if (entry && bar) keepInView(bar, entry);
  }, [activeId]);
  return (
    <nav className="outline" ref={nav}>
      {parts.map((part, p) => (
        <OutlinePart
          key={p}
          viewer={viewer}
          part={part}
          first={p * OUTLINE_PART}
          activeId={part.some((h) => h.id === activeId) ? activeId : null}
        />
      ))}
    </nav>
  );
});

/** Outline entries per part of the outline the side bar lays out on its own. */
const OUTLINE_PART = 200;

function outlineParts(headings: readonly HeadingEntry[]): (readonly HeadingEntry[])[] {
  const parts: (readonly HeadingEntry[])[] = [];
  for (let at = 0; at < headings.length; at += OUTLINE_PART) parts.push(headings.slice(at, at + OUTLINE_PART));
  return parts;
}

// A part redraws only when the active entry comes into it or leaves it.
const OutlinePart = memo(function OutlinePart({
  viewer,
  part,
  first,
  activeId,
}: {
  viewer: ViewerSession;
  part: readonly HeadingEntry[];
  first: number;
  activeId: string | null;
}) {
  return (
    <div className="outline-part">
      {part.map((h, j) => (
        // Ids can repeat within one document, so the position keys the entry.
        <OutlineEntry key={first + j} viewer={viewer} heading={h} active={h.id === activeId} />
      ))}
    </div>
  );
});

/** How much of the side bar's height is left above or below the active entry when it is brought back into view. */
const KEEP_IN_VIEW_SHARE = 0.25;

/**
 * Scrolls the side bar `bar` (and nothing else) so that `entry` is in view: left where it is when
 * it is, else a quarter of the bar's height from the edge it went past.
 */
function keepInView(bar: HTMLElement, entry: HTMLElement): void {
  const box = bar.getBoundingClientRect();
  const at = entry.getBoundingClientRect();
  const room = box.height * KEEP_IN_VIEW_SHARE;
  if (at.top < box.top) bar.scrollTop -= box.top - at.top + Math.min(room, box.height - at.height);
  else if (at.bottom > box.bottom) bar.scrollTop += at.bottom - box.bottom + Math.min(room, box.height - at.height);
}

// Memoised too: a new active heading then redraws two entries, not tens of thousands. The
// direction is the heading's own, so a right-to-left one reads from the right.
const OutlineEntry = memo(function OutlineEntry({
  viewer,
  heading: h,
  active,
}: {
  viewer: ViewerSession;
  heading: HeadingEntry;
  active: boolean;
}) {
  return (
    <a
      className={`lv-${h.level}${active ? " active" : ""}`}
      href={`#${h.id}`}
      dir="auto"
      aria-current={active ? "location" : undefined}
      onClick={(e) => {
        e.preventDefault();
        jumpToHeading(viewer, h.id);
        // The reading keys go on from the heading just reached.
        focusReadingPane();
      }}
    >
      {h.text}
    </a>
  );
});

/** Results the list shows at first, and how many more each "show more" adds. */
export const RESULTS_PAGE = 200;

// One result: where it is in the source, and the hit in its rendered text; it leads to that very hit.
const ResultEntry = memo(function ResultEntry({
  viewer,
  lang,
  k,
  hit,
  current,
}: {
  viewer: ViewerSession;
  lang: Lang;
  k: number;
  hit: HitContext;
  current: boolean;
}) {
  const snippet = `${hit.before}${hit.hit}${hit.after}`;
  const button = useRef<HTMLButtonElement>(null);
  // The list follows the steps through the hits.
  useEffect(() => {
    if (current) button.current?.scrollIntoView({ block: "nearest" });
  }, [current]);
  return (
    <li>
      <button
        ref={button}
        type="button"
        className={current ? "link result current" : "link result"}
        aria-current={current}
        title={hit.line === null ? snippet : say(lang, message("searchLine", { n: hit.line, text: snippet }))}
        onClick={() => goToHit(viewer, k)}
      >
        {hit.line !== null && <span className="result-line">{hit.line}</span>}
        <span className="result-text">
          {hit.before}
          <b>{hit.hit}</b>
          {hit.after}
        </span>
      </button>
    </li>
  );
});

// The results in document order, a page at a time; the marks are read again at each placing.
function SearchResults({ viewer, state }: ViewProps) {
  const [shown, setShown] = useState(RESULTS_PAGE);
  const { hitSerial, viewMode, lang } = state;
  const count = state.hitCount ?? 0;
  const hits = useMemo(() => {
    const pane = searchedPane(viewMode);
    return pane ? Array.from(hitMarks(pane)).slice(0, shown).map(hitContext) : [];
    // hitSerial stands for the marks themselves.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [hitSerial, viewMode, shown]);
  const more = Math.min(RESULTS_PAGE, count - hits.length);
  return (
    <>
      <ol className="results">
        {hits.map((hit, k) => (
          <ResultEntry key={k} viewer={viewer} lang={lang} k={k} hit={hit} current={k === state.hitIndex} />
        ))}
      </ol>
      {more > 0 && (
        <button type="button" className="link more-results" onClick={() => setShown((n) => n + RESULTS_PAGE)}>
          {say(lang, message("moreResults", { n: more }))}
        </button>
      )}
    </>
  );
}

// The search's own place at the top of the side bar: the count, the steps, the toggles and the results.
function SearchPanel({ viewer, state }: ViewProps) {
  const t = (key: PlainKey) => translate(state.lang, key);
  return (
    <section className="search-panel" aria-label={t("searchResults")}>
      <div className="search-head">
        <h3>{t("searchResults")}</h3>
        <span className="meta">{hitCounter(state)}</span>
        <button
          type="button"
          className="icon step"
          title={t("prevHit")}
          aria-label={t("prevHit")}
          onClick={() => void stepHit(viewer, -1)}
        >
          ↑
        </button>
        <button
          type="button"
          className="icon step"
          title={t("nextHit")}
          aria-label={t("nextHit")}
          onClick={() => void stepHit(viewer, 1)}
        >
          ↓
        </button>
      </div>
      <div className="search-toggles">
        <label className="chk">
          <input type="checkbox" checked={state.searchCase} onChange={(e) => setSearchCase(viewer, e.target.checked)} />
          {t("matchCase")}
        </label>
        <label className="chk">
          <input type="checkbox" checked={state.searchWord} onChange={(e) => setSearchWord(viewer, e.target.checked)} />
          {t("wholeWord")}
        </label>
      </div>
      {/* A new placing of the marks starts the list afresh at its first page. */}
      {(state.hitCount ?? 0) > 0 && <SearchResults key={state.hitSerial} viewer={viewer} state={state} />}
    </section>
  );
}

// The outline, front matter, hints and search results of the shown text.
function DocumentPanels({ viewer, state }: ViewProps) {
  const t = (key: PlainKey) => translate(state.lang, key);
  const headings = state.renderResult?.headings ?? [];
  const frontMatter = state.renderResult?.frontMatter;
  return (
    <>
      {state.searchText !== "" && <SearchPanel viewer={viewer} state={state} />}
      {headings.length > 0 && (
        <>
          <h3>{t("outline")}</h3>
          <Outline viewer={viewer} headings={headings} activeId={state.activeHeadingId} />
        </>
      )}
      {frontMatter && hasFrontMatterData(frontMatter.data) && (
        <FrontMatterPanel viewer={viewer} state={state} raw={frontMatter.raw} />
      )}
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
    </>
  );
}

const SIDEBAR_TABS: readonly { tab: SidebarTab; text: PlainKey }[] = [
  { tab: "outline", text: "outline" },
  { tab: "files", text: "files" },
];

/** The side bar; in folder mode with two tabs, the document's panels and the folder's files. */
export function Sidebar({ viewer, state }: ViewProps) {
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

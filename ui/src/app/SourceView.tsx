// The Markdown source as numbered lines that wrap, with the search marks; beside the rendered
// pane in split view, where the two scroll together.
import { useEffect, useLayoutEffect, useRef } from "react";
import type { ViewProps } from "./flows";
import { translate } from "../i18n";
import { insertionCount, rehighlightArticle } from "./insertion";
import { hitsPlaced, searchQuery } from "./searching";
import { fillSourceView } from "./sourceText";
import { keepPanesTogether } from "./splitSync";
import { displayedText } from "./state";

/** The source view: alone in the reading pane, or as the split view's own pane (`pane`). */
export function SourceView({ viewer, state, pane = false }: ViewProps & { pane?: boolean }) {
  // A ref, not state: the text is in before the document view's own layout effects run, which
  // put the reader's place into the source on a switch to it.
  const ref = useRef<HTMLPreElement | null>(null);
  const text = displayedText(state);
  const { searchText, searchCase, searchWord } = state;
  useLayoutEffect(() => {
    if (ref.current) fillSourceView(ref.current, text);
  }, [text]);
  // After the filling (effects run in order), so new text gets its marks too. The view counts
  // its markings as the article counts its insertions, so a step can wait for them.
  useLayoutEffect(() => {
    const view = ref.current;
    if (!view) return;
    const query = searchQuery({ searchText, searchCase, searchWord });
    const redo = rehighlightArticle(
      view,
      { inputs: [], count: insertionCount(view) },
      query,
      viewer.deps.services.highlightHits,
    );
    void redo.done.then((done) => done && hitsPlaced(viewer, view));
  }, [viewer, text, searchText, searchCase, searchWord]);
  useEffect(() => {
    const view = ref.current;
    const reading = view?.parentElement?.querySelector<HTMLElement>("main.content");
    if (!pane || !view || !reading) return;
    return keepPanesTogether(reading, () => document.getElementById("qx-content"), view);
  }, [pane]);
  return pane ? (
    <pre ref={ref} className="source source-view pane" tabIndex={0} aria-label={translate(state.lang, "source")} />
  ) : (
    <pre ref={ref} className="source source-view" />
  );
}

// The one top-level component: owns the viewer, starts it, and shows the screen its state selects.
import { useEffect, useState, useSyncExternalStore } from "react";
import { renderFirstScreen, renderMarkdown } from "../render";
import { shell } from "../shell";
import { DocumentView } from "./DocumentView";
import type { ViewerDeps } from "./flows";
import { FolderScreen } from "./FileTree";
import { HomeScreen, PasteScreen } from "./HomeScreen";
import { viewerServices } from "./services";
import { screenOf, type ViewerState } from "./state";
import { createViewer, startViewer } from "./startup";

/** The page's own services. */
export function pageDeps(): ViewerDeps {
  return { shell, renderMarkdown, renderFirstScreen, services: viewerServices(shell) };
}

/**
 * At start, the command line's document stays behind the empty start screen until something of
 * it can be shown: the bars then go on screen in the same frame as its first content, not in a
 * frame of their own around an empty article (measured: that frame held the first content back
 * by 15 to 30 ms).
 */
function awaitsFirstContent(state: ViewerState): boolean {
  return state.starting && state.renderResult === null && state.firstScreen === null;
}

/** The viewer; `deps` replaces the page's own services (tests only). */
export function Viewer({ deps }: { deps?: ViewerDeps }) {
  const [viewer] = useState(() => createViewer(deps ?? pageDeps()));
  useEffect(() => startViewer(viewer), [viewer]);
  const state = useSyncExternalStore(viewer.store.subscribe, viewer.store.get);
  switch (screenOf(state)) {
    case "home":
      // The command line's document is on its way: an empty window rather than a flash of the home screen.
      return state.starting ? <div className="app starting" /> : <HomeScreen viewer={viewer} state={state} />;
    case "paste":
      return <PasteScreen viewer={viewer} state={state} />;
    case "document":
      return awaitsFirstContent(state) ? (
        <div className="app starting" />
      ) : (
        <DocumentView viewer={viewer} state={state} />
      );
    case "folder":
      return <FolderScreen viewer={viewer} state={state} />;
  }
}

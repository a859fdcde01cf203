// The one top-level component: owns the viewer, starts it, and shows the screen its state selects.
import { useEffect, useState, useSyncExternalStore } from "react";
import { renderFirstScreen, renderMarkdown } from "../render";
import { shell } from "../shell";
import { DocumentView } from "./DocumentView";
import type { ViewerDeps } from "./flows";
import { FolderScreen } from "./FileTree";
import { HomeScreen, PasteScreen } from "./HomeScreen";
import { viewerServices } from "./services";
import { screenOf } from "./state";
import { createViewer, startViewer } from "./startup";

/** The page's own services. */
export function pageDeps(): ViewerDeps {
  return { shell, renderMarkdown, renderFirstScreen, services: viewerServices(shell) };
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
      return <DocumentView viewer={viewer} state={state} />;
    case "folder":
      return <FolderScreen viewer={viewer} state={state} />;
  }
}

// Back and Forward buttons of the window's history.
import { translate } from "../i18n";
import { showingVisit, type ViewerSession } from "./flows";
import { goBack, goForward } from "./following";
import type { ViewerState } from "./state";

/**
 * Back and Forward through the documents visited in this window, disabled at the ends. They show
 * once there is somewhere to go: a window on one file keeps its room for the title.
 */
export function HistoryButtons({ viewer, state }: { viewer: ViewerSession; state: ViewerState }) {
  const steps = viewer.history.steps(showingVisit(state, viewer.history));
  if (!steps.back && !steps.forward) return null;
  const back = translate(state.lang, "back");
  const forward = translate(state.lang, "forward");
  return (
    <div className="nav">
      <button
        className="icon"
        title={back}
        aria-label={back}
        disabled={!steps.back}
        onClick={() => void goBack(viewer)}
      >
        ←
      </button>
      <button
        className="icon"
        title={forward}
        aria-label={forward}
        disabled={!steps.forward}
        onClick={() => void goForward(viewer)}
      >
        →
      </button>
    </div>
  );
}

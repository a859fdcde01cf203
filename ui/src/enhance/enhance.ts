// enhanceContent: brings freshly inserted HTML to life, in six steps, for one insertion only.
import { say, translate } from "../i18n";
import type { ShellClient } from "../shell";
import { armCodeCopy, freezeCheckboxes, wrapTables } from "./contentControls";
import { loadDiagramEngine } from "./diagramEngine";
import { drawDiagrams } from "./drawDiagrams";
import { addHeadingLinks } from "./headingLinks";
import { watchNearScreen } from "./nearScreen";
import { afterNextFrame } from "../render/pause";
import type { EnhanceServices, EnhanceSettings, RunContext } from "./enhanceTypes";
import { resolveImages } from "./resolveImages";
import { revealTableParts } from "./tableParts";
import { isChunk } from "./chunks";

export type { EnhanceServices, EnhanceSettings } from "./enhanceTypes";

/** The page's own services: assets read through `shell`, Mermaid, the clock and the screen. */
export function pageEnhanceServices(shell: Pick<ShellClient, "invoke">): EnhanceServices {
  return {
    readAsset: (mdPath, relPath, folderRoot) =>
      shell.invoke("read_asset", folderRoot === null ? { mdPath, relPath } : { mdPath, relPath, folderRoot }),
    loadEngine: loadDiagramEngine,
    now: () => Date.now(),
    watchNear: watchNearScreen,
    nextFrame: () => afterNextFrame(),
  };
}

// A frame painted between two steps in a long article (one in chunks): each step goes over the whole of it.
async function paused(container: HTMLElement, ctx: RunContext): Promise<boolean> {
  if (Array.from(container.children).some(isChunk)) await ctx.nextFrame();
  return ctx.isCurrent();
}

/**
 * Draws the diagrams, resolves the images, then arms the copy buttons, wraps the tables,
 * freezes the check boxes, gives the headings their link marks and lines up and shows the parts of long tables of `container`, which
 * holds the HTML just inserted for document `path` ("" for pasted text). Never rejects: failures
 * become markup. Stops without touching the container further once `settings.isCurrent()` turns
 * false.
 */
export async function enhanceContent(
  container: HTMLElement,
  path: string,
  settings: EnhanceSettings,
  services: EnhanceServices,
): Promise<void> {
  const ctx = runContext(path, settings, services);
  if (!(await drawDiagrams(container, ctx))) return;
  if (!(await paused(container, ctx))) return;
  if (!(await finishControls(container, ctx))) return;
  if (!(await paused(container, ctx))) return;
  await revealTableParts(container, ctx);
}

/**
 * The enhancement of a first screen (a long document's beginning, shown ahead of its whole
 * render): its images and controls, so that it looks as the whole will. No diagrams, whose
 * sources belong to the whole render, and no table parts, which a first screen shows at once.
 */
export async function enhanceFirstScreen(
  container: HTMLElement,
  path: string,
  settings: EnhanceSettings,
  services: EnhanceServices,
): Promise<void> {
  await finishControls(container, runContext(path, settings, services));
}

function runContext(path: string, settings: EnhanceSettings, services: EnhanceServices): RunContext {
  return {
    ...settings,
    ...services,
    path,
    text: (key) => translate(settings.lang, key),
    say: (m) => say(settings.lang, m),
  };
}

// The images, then the copy buttons, table boxes, check boxes and heading links; false when a
// newer insertion overtook the run.
async function finishControls(container: HTMLElement, ctx: RunContext): Promise<boolean> {
  if (!(await resolveImages(container, ctx))) return false;
  if (!(await paused(container, ctx))) return false;
  armCodeCopy(container, ctx.text);
  wrapTables(container, ctx.text);
  freezeCheckboxes(container);
  addHeadingLinks(container, ctx.path, ctx.text);
  return true;
}

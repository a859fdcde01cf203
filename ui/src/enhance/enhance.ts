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
  const ctx: RunContext = { ...settings, ...services, path, text: (key) => translate(settings.lang, key),
    say: (m) => say(settings.lang, m),
  };
  if (!(await drawDiagrams(container, ctx))) return;
  if (!(await paused(container, ctx))) return;
  if (!(await resolveImages(container, ctx))) return;
  if (!(await paused(container, ctx))) return;
  armCodeCopy(container, ctx.text);
  wrapTables(container, ctx.text);
  freezeCheckboxes(container);
  addHeadingLinks(container, path, ctx.text);
  if (!(await paused(container, ctx))) return;
  await revealTableParts(container, ctx);
}

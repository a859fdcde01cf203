// What one enhancement run reads of the viewer and the services it calls.
import type { Message } from "../i18n";
import type { AssetData } from "../shell";
import type { DiagramEngineLoader, DiagramTheme } from "./diagramEngine";
import type { NearWatcher } from "./nearScreen";

/** The viewer's settings for one run, and its two ways back into the viewer. */
export interface EnhanceSettings {
  allowRemoteImages: boolean;
  theme: DiagramTheme;
  /** Interface language code; texts fall back as the text table does. */
  lang: string;
  /** The open folder the document was opened within, whose images it may show; null for its own folder only. */
  folderRoot: string | null;
  /** Shows an image enlarged (sets `lightboxSrc`), with its alt text as the caption. */
  openLightbox(src: string, alt: string): void;
  /** False once a newer insertion has replaced the container's content: the run stops then. */
  isCurrent(): boolean;
}

/** The outside services of a run; tests replace them. */
export interface EnhanceServices {
  /** `read_asset` through the bridge client; `folderRoot` as in the settings. */
  readAsset(mdPath: string, relPath: string, folderRoot: string | null): Promise<AssetData>;
  loadEngine: DiagramEngineLoader;
  /** Milliseconds since the epoch, for diagram ids. */
  now(): number;
  /** Tells which diagrams are near the screen, and when that changes. */
  watchNear: NearWatcher;
  /** Resolves once a frame has been painted (or soon, when none comes). */
  nextFrame(): Promise<void>;
}

/** Everything a step of one run works with. */
export interface RunContext extends EnhanceSettings, EnhanceServices {
  path: string;
  /** An interface text of the run's language. */
  text(
    key:
      | "copy"
      | "copiedBtn"
      | "copyTable"
      | "imgMissing"
      | "imgTry"
      | "diagramFailed"
      | "diagramLoading"
      | "remote"
      | "remoteImageHttp"
      | "copyHeadingLink",
  ): string;
  /** A message worded in the run's language. */
  say(m: Message): string;
}

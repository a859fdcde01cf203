// The diagram engine: Mermaid, in a frame of its own opened on the first diagram and kept open.
import type { Mermaid, MermaidConfig } from "mermaid";

/** The viewer's colour theme. */
export type DiagramTheme = "light" | "dark";

/** The engine as far as the enhancement uses it. */
export interface DiagramEngine {
  /** Draws `source` under the SVG id `id`; rejects when it does not parse or draw. */
  render(id: string, source: string): Promise<{ svg: string }>;
  /** The image addresses that the diagram's shapes load while it is drawn (none when it does not parse). */
  shapeImages(source: string): Promise<string[]>;
}

/** Gives the engine, initialised for one diagram in `theme`, with or without remote images. */
export type DiagramEngineLoader = (theme: DiagramTheme, allowRemoteImages: boolean) => Promise<DiagramEngine>;

// While remote images are blocked, label markup keeps nothing that fetches: the engine lays out
// labels in a live document (its frame), where an image or a styled background would be requested at once.
const FETCHING_LABEL_TAGS = [
  "img",
  "image",
  "picture",
  "source",
  "video",
  "audio",
  "track",
  "input",
  "feimage",
  "use",
  "object",
  "embed",
  "iframe",
  "mglyph",
];
const FETCHING_LABEL_ATTRS = ["src", "srcset", "poster", "background", "style"];

/** The options the engine is initialised with before every diagram. */
export function engineOptions(theme: DiagramTheme, allowRemoteImages: boolean): MermaidConfig {
  return {
    // The page draws each diagram itself; the engine must never scan the page.
    startOnLoad: false,
    securityLevel: "strict",
    theme: theme === "dark" ? "dark" : "default",
    // A diagram's own init directive or front matter may not inject style sheet text (raw CSS
    // could fetch remote images) nor loosen the label sanitizing below.
    secure: [
      ...["secure", "securityLevel", "startOnLoad", "maxTextSize", "suppressErrorRendering", "maxEdges"],
      ...["themeCSS", "fontFamily", "altFontFamily", "dompurifyConfig"],
    ],
    // The engine's own default (no "style" elements), plus no fetching markup while blocked.
    dompurifyConfig: allowRemoteImages
      ? { FORBID_TAGS: ["style"] }
      : { FORBID_TAGS: ["style", ...FETCHING_LABEL_TAGS], FORBID_ATTR: FETCHING_LABEL_ATTRS },
  };
}

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null;
}

// Image shapes ("@{ img: … }") are fetched by the engine itself while it lays the diagram out,
// outside the page's markup; only the parsed diagram tells their addresses reliably.
async function shapeImagesOf(mermaid: Mermaid, source: string): Promise<string[]> {
  if (!source.includes("@{")) return [];
  let db: unknown;
  try {
    db = (await mermaid.mermaidAPI.getDiagramFromText(source)).db;
  } catch {
    return [];
  }
  const getVertices = isRecord(db) ? db.getVertices : undefined;
  if (typeof getVertices !== "function") return [];
  const vertices: unknown = getVertices.call(db);
  if (!(vertices instanceof Map)) return [];
  return Array.from(vertices.values()).flatMap((v: unknown) =>
    isRecord(v) && typeof v.img === "string" ? [v.img] : [],
  );
}

/** Wraps Mermaid in the engine interface. */
export function mermaidEngine(mermaid: Mermaid): DiagramEngine {
  return {
    render: async (id, source) => {
      try {
        return await mermaid.render(id, source);
      } finally {
        // After a parse error the engine leaves its scratch container (with an error drawing) at
        // the end of the page.
        for (const stray of [`d${id}`, `i${id}`]) document.getElementById(stray)?.remove();
      }
    },
    shapeImages: (source) => shapeImagesOf(mermaid, source),
  };
}

/** What the loader imports: the engine and its set-up for one diagram. */
export interface LoadedEngine {
  engine: DiagramEngine;
  initialize(options: MermaidConfig): void;
}

/**
 * Makes a loader over `importEngine`. The loading promise is kept for the page's life once it
 * succeeds; a failed load is dropped, so the next diagram tries again. The engines it gives draw
 * one diagram at a time, each after setting the engine up with its own options: the screen may
 * draw a diagram coming near while an export draws in the light look.
 */
export function createDiagramEngineLoader(importEngine: () => Promise<LoadedEngine>): DiagramEngineLoader {
  let loading: Promise<LoadedEngine> | null = null;
  let lane: Promise<unknown> = Promise.resolve();
  const inLane = <T>(work: () => Promise<T>): Promise<T> => {
    const turn = lane.then(work, work);
    lane = turn.catch(() => {});
    return turn;
  };
  return async (theme, allowRemoteImages) => {
    if (loading === null) {
      const attempt = importEngine();
      loading = attempt;
      attempt.catch(() => {
        if (loading === attempt) loading = null;
      });
    }
    const { engine, initialize } = await loading;
    const options = engineOptions(theme, allowRemoteImages);
    return {
      render: (id, source) => inLane(() => (initialize(options), engine.render(id, source))),
      shapeImages: (source) => inLane(() => (initialize(options), engine.shapeImages(source))),
    };
  };
}

/** The diagram frame's window, where the engine is set up. */
export interface DiagramFrameWindow extends Window {
  quexDiagramEngine?: LoadedEngine;
}

/** The page the engine runs in, a document of its own beside the viewer's. */
export const DIAGRAM_FRAME_PAGE = "/diagrams.html";

/**
 * Opens the diagram frame in `doc`: unseen, out of the tab order, the size of the window (a gantt
 * chart spans its container, as it spanned the page). Rejects when the frame's page does not set
 * the engine up.
 */
export function openDiagramFrame(doc: Document = document): Promise<LoadedEngine> {
  return new Promise((resolve, reject) => {
    const frame = doc.createElement("iframe");
    frame.className = "qx-diagram-frame";
    frame.setAttribute("aria-hidden", "true");
    frame.tabIndex = -1;
    // Within the window, though unseen: WebKit slows the timers of a frame it counts as out of
    // sight to about one a second, and the engine waits on several for every drawing.
    Object.assign(frame.style, {
      position: "fixed",
      left: "0",
      top: "0",
      width: "100%",
      height: "100%",
      border: "0",
      opacity: "0",
      zIndex: "-1",
      pointerEvents: "none",
    });
    frame.addEventListener(
      "load",
      () => {
        const loaded = (frame.contentWindow as DiagramFrameWindow | null)?.quexDiagramEngine;
        if (loaded) {
          resolve(loaded);
          return;
        }
        frame.remove();
        reject(new Error("the diagram engine's frame did not load"));
      },
      { once: true },
    );
    frame.src = DIAGRAM_FRAME_PAGE;
    doc.body.append(frame);
  });
}

/** Mermaid in its frame, opened on the first call and initialised on every call. */
export const loadDiagramEngine: DiagramEngineLoader = createDiagramEngineLoader(() => openDiagramFrame());

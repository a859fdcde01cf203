// The diagram frame's script: Mermaid in a small document of its own. The engine measures its
// drawings in the document it runs in, and every drawing adds and removes a style sheet there;
// in the viewer's page that restyled the whole open document once per diagram.
import mermaid from "mermaid";

import { type DiagramFrameWindow, mermaidEngine } from "./diagramEngine";

(window as DiagramFrameWindow).quexDiagramEngine = {
  engine: mermaidEngine(mermaid),
  // Copied into this page's realm: the engine's own checks must see its own kind of objects.
  initialize: (options) => mermaid.initialize(structuredClone(options)),
};

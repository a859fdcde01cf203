// The parser's worker: parses each document it is sent and posts its slices back as they are
// ready, so that the page's thread only sanitizes and inserts them.
import { diagramCount, diagramSource } from "./diagrams";
import type { FromWorker, ToWorker } from "./offPage";
import { parseDocument } from "./parseDocument";

interface WorkerScope {
  onmessage: ((event: MessageEvent<ToWorker>) => void) | null;
  postMessage(message: FromWorker): void;
}

const scope = self as unknown as WorkerScope;

// Nothing else runs in the worker: its parse goes straight through.
const noPause = (): Promise<void> => Promise.resolve();

async function parse({ id, text }: ToWorker): Promise<void> {
  let sent = 0;
  // The diagram sources the latest slice added: the page keeps its own store in step.
  const added = (): string[] => {
    const out: string[] = [];
    for (; sent < diagramCount(); sent++) out.push(diagramSource(sent) ?? "");
    return out;
  };
  try {
    const outcome = await parseDocument(
      text,
      ({ html, raw }) => scope.postMessage({ id, type: "slice", html, raw, diagrams: added() }),
      noPause,
    );
    scope.postMessage({ id, type: "end", outcome });
  } catch {
    // What only the page can read, or a result that cannot be posted: the page renders it itself.
    scope.postMessage({ id, type: "page" });
  }
}

scope.onmessage = (event) => void parse(event.data);

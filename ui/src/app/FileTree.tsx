// Folder mode's file list: in the side bar beside a document, and alone when no document is shown.
import { memo, useLayoutEffect, useRef } from "react";
import { message, say, translate, type Lang, type TextKey } from "../i18n";
import type { FolderListing, FolderNode } from "../shell";
import { closeDocument, openFile, type ViewerSession } from "./flows";
import { toggleFolder } from "./folders";
import { baseName } from "./format";
import { HistoryButtons } from "./HistoryButtons";
import { LanguageMenu } from "./LanguageMenu";
import type { OpenFolder, ViewerState } from "./state";

/** The documents the host lists at most, the folder levels and the folders it reads; named when a listing was cut. */
export const LISTED_DOCUMENTS = 20000;
export const LISTED_LEVELS = 20;
export const LISTED_FOLDERS = 5000;

interface TreeProps {
  viewer: ViewerSession;
  folder: OpenFolder;
  /** The document shown, highlighted and kept in view. */
  shownPath: string | null;
  lang: Lang;
}

function Entries({
  viewer,
  nodes,
  expanded,
  shownPath,
  depth,
}: {
  viewer: ViewerSession;
  nodes: readonly FolderNode[];
  expanded: ReadonlySet<string>;
  shownPath: string | null;
  depth: number;
}) {
  // Indented by level, so a long name keeps its room instead of nesting boxes.
  const indent = { paddingLeft: `${6 + depth * 14}px` };
  return (
    <ul role="group">
      {nodes.map((node) => {
        if (!node.folder) {
          const shown = node.path === shownPath;
          return (
            <li key={node.path}>
              <button
                className={shown ? "file active" : "file"}
                style={indent}
                title={node.path}
                aria-current={shown ? "page" : undefined}
                onClick={() => void openFile(viewer, node.path)}
              >
                {node.name}
              </button>
            </li>
          );
        }
        const open = expanded.has(node.path);
        return (
          <li key={node.path}>
            <button
              className="dir"
              style={indent}
              title={node.path}
              aria-expanded={open}
              onClick={() => toggleFolder(viewer, node.path)}
            >
              <span className="twisty" aria-hidden="true">
                {open ? "▾" : "▸"}
              </span>
              {node.name}
            </button>
            {open && (
              <Entries
                viewer={viewer}
                nodes={node.children}
                expanded={expanded}
                shownPath={shownPath}
                depth={depth + 1}
              />
            )}
          </li>
        );
      })}
    </ul>
  );
}

function listingNotes(listing: FolderListing, lang: Lang): string[] {
  const notes: string[] = [];
  if (listing.root.children.length === 0) notes.push(translate(lang, "folderEmpty"));
  if (listing.cut_entries) notes.push(say(lang, message("folderCutEntries", { n: LISTED_DOCUMENTS })));
  if (listing.cut_depth) notes.push(say(lang, message("folderCutDepth", { n: LISTED_LEVELS })));
  if (listing.cut_folders) notes.push(say(lang, message("folderCutFolders", { n: LISTED_FOLDERS })));
  return notes;
}

/**
 * The tree of the folder's documents: folders first, only expanded folders' contents drawn (a
 * listing may hold thousands), the shown document highlighted and scrolled into view. Memoised:
 * the document view re-renders on every scroll event.
 */
export const FileTree = memo(function FileTree({ viewer, folder, shownPath, lang }: TreeProps) {
  const box = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    box.current?.querySelector('[aria-current="page"]')?.scrollIntoView({ block: "nearest" });
  }, [shownPath, folder.listing]);
  const { listing } = folder;
  return (
    <nav className="file-tree" ref={box} aria-label={translate(lang, "files")}>
      {listing === null ? (
        <p className="tree-note">{translate(lang, "folderListing")}</p>
      ) : (
        <>
          {listingNotes(listing, lang).map((note) => (
            <p className="tree-note" key={note}>
              {note}
            </p>
          ))}
          <Entries
            viewer={viewer}
            nodes={listing.root.children}
            expanded={folder.expanded}
            shownPath={shownPath}
            depth={0}
          />
        </>
      )}
    </nav>
  );
});

// The statuses that speak of the folder or of an open from it; a closed document's render figures do not.
const FOLDER_STATUSES: ReadonlySet<TextKey> = new Set<TextKey>([
  "folderOpened",
  "folderNoIndex",
  "folderListing",
  "openFailed",
]);

/** The open folder without a document: its name, a hint and its tree, and what the status line says of them. */
export function FolderScreen({ viewer, state }: { viewer: ViewerSession; state: ViewerState }) {
  const { folder, lang } = state;
  if (!folder) return null;
  const t = (key: Parameters<typeof translate>[1]) => translate(lang, key);
  return (
    <div className="home folder-screen">
      <div className="home-lang">
        <LanguageMenu viewer={viewer} state={state} />
      </div>
      <div className="home-card">
        <div className="folder-head">
          <HistoryButtons viewer={viewer} state={state} />
          <h1 title={folder.root}>{`📁 ${baseName(folder.root)}`}</h1>
          <button className="ghost" onClick={() => closeDocument(viewer)}>
            {t("close")}
          </button>
        </div>
        <p className="subtitle">{t("folderHint")}</p>
        <FileTree viewer={viewer} folder={folder} shownPath={null} lang={lang} />
        {FOLDER_STATUSES.has(state.status.key) && <p className="status-line">{say(lang, state.status)}</p>}
      </div>
    </div>
  );
}

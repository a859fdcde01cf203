// The page-wide keyboard shortcuts, matched top to bottom; the first matching row acts.
import { closeLightbox, cycleViewMode, fontBigger, fontReset, fontSmaller, toggleTheme } from "./controls";
import { closeDocument, type Viewer } from "./flows";
import { hasOpenView } from "./state";

/** True when the key press goes to a text field (input, textarea or select), where letters type. */
export function isTextField(target: EventTarget | null): boolean {
  return (
    target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement
  );
}

/** Focuses the search box and selects its text; false on screens without one. */
export function focusSearchBox(doc: Document = document): boolean {
  const box = doc.querySelector<HTMLInputElement>("input.search");
  if (!box) return false;
  box.focus();
  box.select();
  return true;
}

interface Shortcut {
  matches(event: KeyboardEvent): boolean;
  /** When false the row does not apply and matching goes on. */
  applies(viewer: Viewer, event: KeyboardEvent): boolean;
  act(viewer: Viewer, event: KeyboardEvent): void;
}

const outsideTextFields = (_viewer: Viewer, e: KeyboardEvent) => !isTextField(e.target);

// Single-character rows ignore modifiers on purpose: Ctrl+S acts like S and keeps its default.
const key = (...keys: string[]) => (e: KeyboardEvent) => keys.includes(e.key);

/** The shortcut table in its order. */
const SHORTCUTS: readonly Shortcut[] = [
  {
    matches: key("Escape"),
    applies: (v) => v.store.get().lightboxSrc !== null,
    act: (v) => closeLightbox(v),
  },
  {
    matches: (e) => (e.key === "f" || e.key === "F") && (e.ctrlKey || e.metaKey),
    applies: () => true,
    act: (_v, e) => {
      // The web view's own find bar would search the controls too.
      e.preventDefault();
      focusSearchBox();
    },
  },
  { matches: key("+", "="), applies: outsideTextFields, act: (v) => fontBigger(v) },
  { matches: key("-"), applies: outsideTextFields, act: (v) => fontSmaller(v) },
  { matches: key("0"), applies: outsideTextFields, act: (v) => fontReset(v) },
  { matches: key("t", "T"), applies: outsideTextFields, act: (v) => toggleTheme(v) },
  { matches: key("s", "S"), applies: outsideTextFields, act: (v) => cycleViewMode(v) },
  {
    matches: key("w", "W"),
    applies: (v, e) => outsideTextFields(v, e) && hasOpenView(v.store.get()),
    act: (v) => closeDocument(v),
  },
];

/** The window's key listener: runs the first shortcut that matches and applies. */
export function handleShortcut(viewer: Viewer, event: KeyboardEvent): void {
  for (const row of SHORTCUTS) {
    if (row.matches(event) && row.applies(viewer, event)) {
      row.act(viewer, event);
      return;
    }
  }
}

// The page-wide keyboard shortcuts, matched top to bottom; the first matching row acts. Reading
// keys (Page Down, Space, arrows…) pressed with no control focused scroll the reading pane.
import { closeLightbox, cycleViewMode, fontBigger, fontReset, fontSmaller, toggleTheme } from "./controls";
import { closeDocument, runOpenDialog, type ViewerSession } from "./flows";
import { goBack, goForward } from "./following";
import { stepHit } from "./searching";
import { printDocument } from "./printing";
import { hasOpenView } from "./state";
import { followEnd } from "../enhance/chunks";

// Input types that take typed text; a check box, radio button or button-like input does not.
const NON_TEXT_INPUTS = new Set(["checkbox", "radio", "button", "submit", "reset", "image", "range", "color", "file"]);

/**
 * True when the key press goes to a text field (a text-like input, textarea or select), where
 * letters type or pick an entry. A check box is not one: the single-letter keys act there.
 */
export function isTextField(target: EventTarget | null): boolean {
  if (target instanceof HTMLInputElement) return !NON_TEXT_INPUTS.has(target.type);
  return target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement;
}

/** Focuses the search box and selects its text; false on screens without one. */
export function focusSearchBox(doc: Document = document): boolean {
  const box = doc.querySelector<HTMLInputElement>("input.search");
  if (!box) return false;
  box.focus();
  box.select();
  return true;
}

/** The pane the reading keys scroll when no pane has focus: the rendered one (or the source view). */
export const READING_PANE_SELECTOR = "main.content";

/** The reading pane of the document view, or null on other screens. */
export function readingPaneOf(doc: Document = document): HTMLElement | null {
  return doc.querySelector<HTMLElement>(READING_PANE_SELECTOR);
}

/**
 * Gives the reading pane the focus without moving it, so the reading and single-letter keys act
 * at once: after a menu choice, the check box or Escape on a toolbar control. False without one.
 */
export function focusReadingPane(doc: Document = document): boolean {
  const pane = readingPaneOf(doc);
  if (!pane) return false;
  pane.focus({ preventScroll: true });
  return doc.activeElement === pane;
}

/** How far a reading key moves a pane: a line, a page, or to one end; down/right is +1. */
export interface ScrollStep {
  axis: "x" | "y";
  size: "line" | "page" | "end";
  direction: 1 | -1;
}

/** The step a key press asks for, or null when it is not a reading key (or carries Alt, Meta, Ctrl). */
export function scrollStepOf(
  event: Pick<KeyboardEvent, "key" | "shiftKey" | "ctrlKey" | "altKey" | "metaKey">,
): ScrollStep | null {
  if (event.altKey || event.metaKey) return null;
  // Ctrl+Home and Ctrl+End go to the ends as in a browser; other Ctrl chords are not reading keys.
  if (event.ctrlKey && event.key !== "Home" && event.key !== "End") return null;
  switch (event.key) {
    case "PageDown":
      return { axis: "y", size: "page", direction: 1 };
    case "PageUp":
      return { axis: "y", size: "page", direction: -1 };
    case " ":
    case "Spacebar":
      return { axis: "y", size: "page", direction: event.shiftKey ? -1 : 1 };
    case "End":
      return { axis: "y", size: "end", direction: 1 };
    case "Home":
      return { axis: "y", size: "end", direction: -1 };
    case "ArrowDown":
      return { axis: "y", size: "line", direction: 1 };
    case "ArrowUp":
      return { axis: "y", size: "line", direction: -1 };
    case "ArrowRight":
      return { axis: "x", size: "line", direction: 1 };
    case "ArrowLeft":
      return { axis: "x", size: "line", direction: -1 };
    default:
      return null;
  }
}

/** One arrow press, in pixels. */
export const LINE_STEP_PX = 40;

/** What a page step keeps in view of the previous page, in pixels (as browsers do). */
export const PAGE_OVERLAP_PX = 40;

/** Where `step` takes a pane: its new scroll offsets, clamped to what it can scroll. */
export function scrolledOffsets(
  pane: Pick<HTMLElement, "scrollTop" | "scrollLeft" | "scrollHeight" | "scrollWidth" | "clientHeight" | "clientWidth">,
  step: ScrollStep,
): { top: number; left: number } {
  const vertical = step.axis === "y";
  const now = vertical ? pane.scrollTop : pane.scrollLeft;
  const view = vertical ? pane.clientHeight : pane.clientWidth;
  const most = Math.max(0, (vertical ? pane.scrollHeight : pane.scrollWidth) - view);
  let next: number;
  if (step.size === "end") next = step.direction > 0 ? most : 0;
  else {
    const amount = step.size === "line" ? LINE_STEP_PX : Math.max(view - PAGE_OVERLAP_PX, view * 0.8);
    next = now + step.direction * amount;
  }
  next = Math.min(Math.max(next, 0), most);
  return vertical ? { top: next, left: pane.scrollLeft } : { top: pane.scrollTop, left: next };
}

/**
 * True when the key press reaches no control: the focus is on the page itself (nothing focused,
 * or after a click on plain text outside the panes). Then the reading keys belong to the pane.
 */
export function isUnfocused(target: EventTarget | null, doc: Document = document): boolean {
  return target === null || target === doc || target === doc.body || target === doc.documentElement;
}

/** The panes that scroll a document: the reading pane, and the source half of the split view. */
export const PANE_SELECTOR = "main.content, pre.source.pane";

/**
 * The pane a reading key scrolls, or null when the key belongs to a control: the focused pane
 * itself (the web view moves a focused box by lines and pages but not to its ends), the pane of a
 * focused link in it, or the reading pane when no control has the focus.
 */
export function paneForKeys(target: EventTarget | null, doc: Document = document): HTMLElement | null {
  if (isUnfocused(target, doc)) return readingPaneOf(doc);
  if (!(target instanceof HTMLElement)) return null;
  if (target.matches(PANE_SELECTOR)) return target;
  if (target.matches("a[href]")) return target.closest<HTMLElement>(PANE_SELECTOR);
  return null;
}

/** Toolbar and side-bar controls that Escape leaves for the reading pane. */
function isBarControl(target: EventTarget | null): boolean {
  return (
    target instanceof HTMLElement &&
    target.matches("input, select, button, textarea") &&
    target.closest(".topbar, .sidebar") !== null
  );
}

interface Shortcut {
  matches(event: KeyboardEvent): boolean;
  /** When false the row does not apply and matching goes on. */
  applies(viewer: ViewerSession, event: KeyboardEvent): boolean;
  act(viewer: ViewerSession, event: KeyboardEvent): void;
}

const outsideTextFields = (_viewer: ViewerSession, e: KeyboardEvent) => !isTextField(e.target);

// Single-character rows ignore modifiers on purpose: Ctrl+S acts like S and keeps its default.
const key =
  (...keys: string[]) =>
  (e: KeyboardEvent) =>
    keys.includes(e.key);

/** The shortcut table in its order. */
const SHORTCUTS: readonly Shortcut[] = [
  {
    matches: key("Escape"),
    applies: (v) => v.store.get().lightboxSrc !== null,
    act: (v) => closeLightbox(v),
  },
  {
    // Escape on a menu, the check box, a button or the search box hands the keys back to the pane.
    matches: key("Escape"),
    applies: (_v, e) => isBarControl(e.target) && readingPaneOf() !== null,
    act: () => {
      focusReadingPane();
    },
  },
  {
    // Reading keys scroll the focused pane, or the reading pane while no control has the focus.
    matches: (e) => scrollStepOf(e) !== null,
    applies: (v, e) => v.store.get().lightboxSrc === null && paneForKeys(e.target) !== null,
    act: (_v, e) => {
      const pane = paneForKeys(e.target);
      const step = scrollStepOf(e);
      if (!pane || !step) return;
      e.preventDefault();
      const { top, left } = scrolledOffsets(pane, step);
      pane.scrollTop = top;
      pane.scrollLeft = left;
      if (step.axis === "y" && step.size === "end" && step.direction > 0) void followEnd(pane);
    },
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
  {
    matches: (e) => (e.key === "o" || e.key === "O") && (e.ctrlKey || e.metaKey) && !e.altKey,
    applies: () => true,
    act: (v, e) => {
      e.preventDefault();
      void runOpenDialog(v);
    },
  },
  {
    // F3 and Ctrl+G step to the next hit, with Shift to the previous one; with no search yet
    // they open the search box.
    matches: (e) => !e.altKey && (e.key === "F3" || ((e.ctrlKey || e.metaKey) && (e.key === "g" || e.key === "G"))),
    applies: () => readingPaneOf() !== null,
    act: (v, e) => {
      e.preventDefault();
      if (v.store.get().searchText.trim() === "") focusSearchBox();
      else void stepHit(v, e.shiftKey ? -1 : 1);
    },
  },
  {
    // The document on paper, as the PDF prints it, instead of the web view's print of the window.
    matches: (e) => (e.key === "p" || e.key === "P") && (e.ctrlKey || e.metaKey) && !e.altKey,
    applies: (v) => hasOpenView(v.store.get()),
    act: (v, e) => {
      e.preventDefault();
      void printDocument(v);
    },
  },
  {
    matches: (e) => e.altKey && !e.ctrlKey && !e.metaKey && (e.key === "ArrowLeft" || e.key === "ArrowRight"),
    applies: () => true,
    act: (v, e) => {
      e.preventDefault();
      void (e.key === "ArrowLeft" ? goBack(v) : goForward(v));
    },
  },
  {
    // Backspace goes back, Shift+Backspace forward, as in a browser; in a text field it edits.
    matches: (e) => e.key === "Backspace" && !e.altKey && !e.ctrlKey && !e.metaKey,
    applies: outsideTextFields,
    act: (v, e) => {
      e.preventDefault();
      void (e.shiftKey ? goForward(v) : goBack(v));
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
export function handleShortcut(viewer: ViewerSession, event: KeyboardEvent): void {
  for (const row of SHORTCUTS) {
    if (row.matches(event) && row.applies(viewer, event)) {
      row.act(viewer, event);
      return;
    }
  }
}

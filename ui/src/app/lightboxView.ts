// The lightbox's zoom and pan: how far the picture is enlarged and moved from its fitted place.

/** The picture's enlargement over its fitted size and its shift in CSS pixels. */
export interface LightboxView {
  readonly zoom: number;
  readonly x: number;
  readonly y: number;
}

/** The picture fitted to the window, unmoved. */
export const FITTED: LightboxView = { zoom: 1, x: 0, y: 0 };
/** The most a picture is enlarged over its fitted size. */
export const MAX_ZOOM = 8;
/** One step of the zoom keys and buttons. */
export const ZOOM_STEP = 1.25;
/** What a double click enlarges a fitted picture to. */
export const DOUBLE_CLICK_ZOOM = 2.5;

/**
 * `view` zoomed to `zoom` (held between fitted and MAX_ZOOM) about `point`, given from the
 * fitted picture's centre: the spot of the picture under it stays there. Fitted again, the picture
 * goes back to its place.
 */
export function zoomAbout(view: LightboxView, zoom: number, point: { x: number; y: number }): LightboxView {
  const next = Math.min(MAX_ZOOM, Math.max(1, zoom));
  if (next === 1) return FITTED;
  const ratio = next / view.zoom;
  return { zoom: next, x: point.x - (point.x - view.x) * ratio, y: point.y - (point.y - view.y) * ratio };
}

/** The zoom factor of one wheel event: a notch (100 px, or 3 lines) is about one zoom step. */
export function wheelFactor(deltaY: number, deltaMode: number): number {
  const pixels = deltaMode === 1 ? deltaY * 33 : deltaMode === 2 ? deltaY * 800 : deltaY;
  return Math.pow(ZOOM_STEP, -pixels / 100);
}

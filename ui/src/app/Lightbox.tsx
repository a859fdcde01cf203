// The image viewer over the document: the picture fitted to the window, zoomed with the wheel, the
// +/− keys and buttons or a double click, moved by dragging, with its alt text as the caption.
import { useEffect, useRef, useState, type MouseEvent, type PointerEvent, type WheelEvent } from "react";
import { translate } from "../i18n";
import { DOUBLE_CLICK_ZOOM, FITTED, ZOOM_STEP, wheelFactor, zoomAbout, type LightboxView } from "./lightboxView";

interface LightboxProps {
  src: string;
  alt: string;
  lang: string;
  onClose(): void;
}

interface Drag {
  pointer: number;
  fromX: number;
  fromY: number;
  viewX: number;
  viewY: number;
}

// The zoom keys' factors; "0" fits the picture again.
const KEY_FACTORS: Readonly<Record<string, number>> = { "+": ZOOM_STEP, "=": ZOOM_STEP, "-": 1 / ZOOM_STEP, "0": 0 };

/** The enlarged image; a click beside the picture (or Escape, handled by the key table) closes it. */
export function Lightbox({ src, alt, lang, onClose }: LightboxProps) {
  const [view, setView] = useState<LightboxView>(FITTED);
  const [drag, setDrag] = useState<Drag | null>(null);
  const img = useRef<HTMLImageElement>(null);
  const t = (key: "zoomIn" | "zoomOut" | "zoomFit" | "lightboxHelp" | "close") => translate(lang, key);

  useEffect(() => setView(FITTED), [src]);
  // Captured before the page's key table, where the same keys change the document's font size.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const factor = KEY_FACTORS[e.key];
      if (factor === undefined || e.ctrlKey || e.metaKey || e.altKey) return;
      e.preventDefault();
      e.stopPropagation();
      setView((v) => (factor === 0 ? FITTED : zoomAbout(v, v.zoom * factor, { x: v.x, y: v.y })));
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);

  // Where the pointer is from the fitted picture's centre (scaling about its centre keeps it there).
  const fromCentre = (e: { clientX: number; clientY: number }) => {
    const r = img.current?.getBoundingClientRect();
    if (!r) return { x: 0, y: 0 };
    return { x: e.clientX - (r.left + r.width / 2 - view.x), y: e.clientY - (r.top + r.height / 2 - view.y) };
  };
  const step = (factor: number) => (e: MouseEvent) => {
    e.stopPropagation();
    setView((v) => (factor === 0 ? FITTED : zoomAbout(v, v.zoom * factor, { x: v.x, y: v.y })));
  };
  const onWheel = (e: WheelEvent) => {
    const point = fromCentre(e);
    const factor = wheelFactor(e.deltaY, e.deltaMode);
    setView((v) => zoomAbout(v, v.zoom * factor, point));
  };
  const onDoubleClick = (e: MouseEvent) => {
    const point = fromCentre(e);
    setView((v) => (v.zoom > 1 ? FITTED : zoomAbout(v, DOUBLE_CLICK_ZOOM, point)));
  };
  const onPointerDown = (e: PointerEvent<HTMLImageElement>) => {
    if (e.button !== 0 || view.zoom === 1) return;
    e.preventDefault();
    e.currentTarget.setPointerCapture(e.pointerId);
    setDrag({ pointer: e.pointerId, fromX: e.clientX, fromY: e.clientY, viewX: view.x, viewY: view.y });
  };
  const onPointerMove = (e: PointerEvent) => {
    if (!drag || e.pointerId !== drag.pointer) return;
    setView((v) => ({ ...v, x: drag.viewX + e.clientX - drag.fromX, y: drag.viewY + e.clientY - drag.fromY }));
  };
  const endDrag = (e: PointerEvent) => {
    if (drag && e.pointerId === drag.pointer) setDrag(null);
  };

  // The picture and the bar under it take clicks of their own; any other click closes.
  const onPicture = (target: EventTarget) =>
    target === img.current || (target instanceof Element && target.closest(".lightbox-bar") !== null);
  const zoomed = view.zoom > 1;
  return (
    <div className="lightbox no-print" onClick={(e) => !onPicture(e.target) && onClose()} onWheel={onWheel}>
      <img
        ref={img}
        src={src}
        alt={alt}
        draggable={false}
        className={drag ? "dragging" : zoomed ? "zoomed" : undefined}
        style={{ transform: `translate(${view.x}px, ${view.y}px) scale(${view.zoom})` }}
        onDoubleClick={onDoubleClick}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={endDrag}
        onPointerCancel={endDrag}
      />
      {alt !== "" && (
        <div className="lightbox-caption" dir="auto">
          {alt}
        </div>
      )}
      <div className="lightbox-bar">
        <button
          type="button"
          title={t("zoomOut")}
          aria-label={t("zoomOut")}
          disabled={!zoomed}
          onClick={step(1 / ZOOM_STEP)}
        >
          −
        </button>
        <button type="button" title={t("zoomFit")} aria-label={t("zoomFit")} onClick={step(0)}>
          {`${Math.round(view.zoom * 100)}%`}
        </button>
        <button type="button" title={t("zoomIn")} aria-label={t("zoomIn")} onClick={step(ZOOM_STEP)}>
          +
        </button>
        <span className="lightbox-tip">{t("lightboxHelp")}</span>
        {/* An enlarged picture may fill the window, leaving no place beside it to click. */}
        <button type="button" className="lightbox-close" onClick={onClose}>
          {t("close")}
        </button>
      </div>
    </div>
  );
}

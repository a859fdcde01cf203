// Where the reader left each document, kept across restarts in page storage: the last 200.
import type { PlaceMark, ReadingPlace } from "./place";

/** Page-storage key of the places. */
export const PLACES_KEY = "qx-places";
/** Documents whose place is kept; the one read longest ago goes first. */
export const PLACES_LIMIT = 200;
/** Longest stored place, in characters of JSON: long blocks keep only the first visible one's text. */
export const PLACE_MAX_CHARS = 8_000;

/** A place without its element: what survives the page. */
type StoredPlace = Omit<ReadingPlace, "target">;

const NUMBERS = ["at", "ordinal", "occurrence", "count", "height", "progress"] as const;

// A block not laid out when noted has offset NaN, which JSON writes as null.
function markOf(value: unknown): PlaceMark | null {
  if (typeof value !== "object" || value === null) return null;
  const { key, offset } = value as Record<string, unknown>;
  if (typeof key !== "string" || (offset !== null && typeof offset !== "number")) return null;
  return { key, offset: offset ?? NaN };
}

function placeOf(value: unknown): StoredPlace | null {
  if (typeof value !== "object" || value === null) return null;
  const record = value as Record<string, unknown>;
  if (!Array.isArray(record.marks) || !NUMBERS.every((n) => typeof record[n] === "number")) return null;
  const marks = record.marks.map(markOf);
  if (marks.some((m) => m === null)) return null;
  const place = { marks: marks as PlaceMark[] } as StoredPlace;
  for (const n of NUMBERS) place[n] = record[n] as number;
  return place;
}

// Keeps a place within its budget: the first visible block alone, then the share of the way down.
function compact(place: ReadingPlace): StoredPlace {
  const { target: _, ...full } = place;
  if (JSON.stringify(full).length <= PLACE_MAX_CHARS) return full;
  const own = full.marks[full.at];
  const alone = { ...full, marks: own ? [own] : [], at: 0 };
  if (JSON.stringify(alone).length <= PLACE_MAX_CHARS) return alone;
  return { ...full, marks: [], at: -1 };
}

/** The places of the documents read, over page storage (none outside a page: nothing is kept). */
export class ReadingPlaces {
  private entries: [string, StoredPlace][] | null = null;

  constructor(private readonly storage: Pick<Storage, "getItem" | "setItem"> | null) {}

  /** Where the reader left `path`, or null when it was read from its top or not read. */
  get(path: string): ReadingPlace | null {
    const found = this.list().find(([p]) => p === path);
    return found ? { ...found[1], target: null } : null;
  }

  /** Notes where the reader is in `path`; at the very top the document is forgotten instead. */
  put(path: string, place: ReadingPlace | null): void {
    if (place === null) return;
    const others = this.list().filter(([p]) => p !== path);
    const atTop = place.progress <= 0 && (place.marks[place.at]?.offset ?? 0) >= 0;
    this.entries = atTop ? others : [[path, compact(place)] as [string, StoredPlace], ...others].slice(0, PLACES_LIMIT);
    try {
      this.storage?.setItem(PLACES_KEY, JSON.stringify(this.entries));
    } catch {
      // A full or denied storage only loses the places across restarts.
    }
  }

  // Read once; entries of another shape (a hand edit, an older version) are dropped.
  private list(): [string, StoredPlace][] {
    if (this.entries) return this.entries;
    let stored: unknown;
    try {
      stored = JSON.parse(this.storage?.getItem(PLACES_KEY) ?? "null");
    } catch {
      stored = null;
    }
    const entries: [string, StoredPlace][] = [];
    for (const item of Array.isArray(stored) ? stored : []) {
      if (!Array.isArray(item) || typeof item[0] !== "string") continue;
      const place = placeOf(item[1]);
      if (place) entries.push([item[0], place]);
    }
    this.entries = entries.slice(0, PLACES_LIMIT);
    return this.entries;
  }
}

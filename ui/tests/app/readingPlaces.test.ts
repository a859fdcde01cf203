// The reading places kept across restarts: what is stored, its bounds, and what is read back.
import { describe, expect, it } from "vitest";
import type { ReadingPlace } from "../../src/app/place";
import { PLACES_KEY, PLACES_LIMIT, PLACE_MAX_CHARS, ReadingPlaces } from "../../src/app/readingPlaces";

function memoryStorage(initial: Record<string, string> = {}) {
  const items = new Map(Object.entries(initial));
  return {
    getItem: (k: string) => items.get(k) ?? null,
    setItem: (k: string, v: string) => void items.set(k, v),
    items,
  };
}

function placeAt(text: string, progress = 0.5): ReadingPlace {
  return {
    marks: [
      { key: "p|before", offset: -40 },
      { key: `p|${text}`, offset: -10 },
      { key: "h2|after", offset: NaN },
    ],
    at: 1,
    ordinal: 7,
    occurrence: 0,
    count: 1,
    height: 30,
    target: { element: {} as Element, offset: -10, height: 30 },
    progress,
  };
}

describe("ReadingPlaces", () => {
  it("reads back in a later run what it noted, without the element", () => {
    const storage = memoryStorage();
    new ReadingPlaces(storage).put("/a.md", placeAt("Where I was"));
    const back = new ReadingPlaces(storage).get("/a.md");
    expect(back).toEqual({ ...placeAt("Where I was"), target: null });
    expect(new ReadingPlaces(storage).get("/b.md")).toBeNull();
  });
  it("forgets a document read back to its top", () => {
    const places = new ReadingPlaces(memoryStorage());
    places.put("/a.md", placeAt("x"));
    places.put("/a.md", { ...placeAt("x", 0), marks: [{ key: "h1|Top", offset: 0 }], at: 0 });
    expect(places.get("/a.md")).toBeNull();
  });
  it("keeps the last 200 documents, the latest first", () => {
    const storage = memoryStorage();
    const places = new ReadingPlaces(storage);
    for (let i = 0; i <= PLACES_LIMIT; i++) places.put(`/d${i}.md`, placeAt(`text ${i}`));
    places.put("/d5.md", placeAt("again"));
    const stored = JSON.parse(storage.items.get(PLACES_KEY) ?? "[]") as [string, unknown][];
    expect(stored.length).toBe(PLACES_LIMIT);
    expect(stored[0][0]).toBe("/d5.md");
    expect(new ReadingPlaces(storage).get("/d0.md")).toBeNull();
    expect(new ReadingPlaces(storage).get("/d1.md")).not.toBeNull();
  });
  it("keeps a place of long blocks within its budget, the first visible block's text first", () => {
    const places = new ReadingPlaces(memoryStorage());
    const long = {
      ...placeAt("x"),
      marks: [{ key: `p|${"a".repeat(PLACE_MAX_CHARS)}`, offset: 0 }, ...placeAt("own").marks.slice(1)],
    };
    places.put("/long.md", long);
    expect(places.get("/long.md")?.marks.map((m) => m.key)).toEqual(["p|own"]);
    places.put("/huge.md", placeAt("b".repeat(PLACE_MAX_CHARS)));
    expect(places.get("/huge.md")).toMatchObject({ marks: [], at: -1, progress: 0.5 });
  });
  it("drops what another shape left in storage, and works without storage", () => {
    const storage = memoryStorage({
      [PLACES_KEY]: JSON.stringify([
        ["/ok.md", { ...placeAt("ok"), target: null }],
        ["/bad.md", { marks: "x" }],
        [3, {}],
        "junk",
      ]),
    });
    const places = new ReadingPlaces(storage);
    expect(places.get("/ok.md")?.marks[1].key).toBe("p|ok");
    expect(places.get("/bad.md")).toBeNull();
    expect(new ReadingPlaces(memoryStorage({ [PLACES_KEY]: "{broken" })).get("/ok.md")).toBeNull();
    const none = new ReadingPlaces(null);
    none.put("/a.md", placeAt("x"));
    expect(none.get("/a.md")).not.toBeNull();
  });
});

// The front-matter panel's text: the loaded YAML as two-space JSON, cut off at a fixed length.

/** Most characters the panel shows; YAML aliases can make a tiny block expand beyond any memory. */
export const FRONT_MATTER_LIMIT = 100_000;

/** Appended when the output was cut. */
export const TRUNCATION_MARK = "\n…";

/** True when the panel has something to show: a mapping or list (even empty), a non-empty text, a non-zero number, true. */
export function hasFrontMatterData(data: unknown): boolean {
  return Boolean(data);
}

class Budget {
  readonly parts: string[] = [];
  private left: number;
  private cut = false;
  constructor(limit: number) {
    this.left = limit;
  }
  /** True once something had to be left out. */
  get full(): boolean {
    return this.cut;
  }
  write(text: string): void {
    if (this.cut) return;
    if (text.length > this.left) {
      this.parts.push(text.slice(0, this.left));
      this.cut = true;
      return;
    }
    this.parts.push(text);
    this.left -= text.length;
  }
}

function isSkipped(v: unknown): boolean {
  return v === undefined || typeof v === "function" || typeof v === "symbol";
}

// What JSON.stringify would serialise in place of `v` (its toJSON result, when it has one).
function jsonValue(v: unknown, key: string): unknown {
  if (typeof v === "object" && v !== null && "toJSON" in v && typeof v.toJSON === "function") {
    const result: unknown = v.toJSON(key);
    return result;
  }
  return v;
}

function writePrimitive(out: Budget, v: unknown): boolean {
  if (v === null) out.write("null");
  else if (typeof v === "string") out.write(JSON.stringify(v));
  else if (typeof v === "number") out.write(Number.isFinite(v) ? JSON.stringify(v) : "null");
  else if (typeof v === "boolean") out.write(v ? "true" : "false");
  else if (typeof v === "bigint") out.write(v.toString());
  else return false;
  return true;
}

function writeValue(out: Budget, v: unknown, indent: string, ancestors: Set<object>): void {
  if (out.full || writePrimitive(out, v)) return;
  if (typeof v !== "object" || v === null) {
    out.write("null");
    return;
  }
  if (ancestors.has(v)) {
    // A YAML alias can point at its own ancestor; JSON has no way to write that.
    out.write("[Circular]");
    return;
  }
  ancestors.add(v);
  const inner = indent + "  ";
  if (Array.isArray(v)) {
    if (v.length === 0) out.write("[]");
    else {
      out.write("[");
      v.forEach((item, i) => {
        if (out.full) return;
        out.write(i === 0 ? "\n" + inner : ",\n" + inner);
        const value = jsonValue(item, String(i));
        writeValue(out, isSkipped(value) ? null : value, inner, ancestors);
      });
      out.write("\n" + indent + "]");
    }
  } else {
    const entries = Object.keys(v)
      .map((k): [string, unknown] => [k, jsonValue(Reflect.get(v, k), k)])
      .filter(([, value]) => !isSkipped(value));
    if (entries.length === 0) out.write("{}");
    else {
      out.write("{");
      entries.forEach(([k, value], i) => {
        if (out.full) return;
        out.write((i === 0 ? "\n" : ",\n") + inner + JSON.stringify(k) + ": ");
        writeValue(out, value, inner, ancestors);
      });
      out.write("\n" + indent + "}");
    }
  }
  ancestors.delete(v);
}

/**
 * The data as JSON indented by two spaces per level, the same as `JSON.stringify(data, null, 2)`
 * while it fits; longer output is cut after `limit` characters and ends in "\n…". Shared
 * references are written out each time they occur; a reference to an ancestor shows as [Circular].
 */
export function formatFrontMatter(data: unknown, limit = FRONT_MATTER_LIMIT): string {
  const out = new Budget(limit);
  const value = jsonValue(data, "");
  writeValue(out, isSkipped(value) ? null : value, "", new Set());
  const text = out.parts.join("");
  return out.full ? text + TRUNCATION_MARK : text;
}

// The benchmarks' statistics and units: figures that may be missing (a run that did not finish).

/** The median of the numbers among `xs`, or null when there are none. */
export const median = (xs) => {
  const s = xs.filter((x) => typeof x === "number").sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : null;
};

/** The largest of the numbers among `xs`, or null when there are none. */
export const worst = (xs) => {
  const s = xs.filter((x) => typeof x === "number");
  return s.length ? Math.max(...s) : null;
};

/** Milliseconds as printed, or "n/a". */
export const ms = (x) => (typeof x === "number" ? `${x.toFixed(0)} ms` : "n/a");

// What the benchmarks' in-page functions find on the page's window (for their type checks only: the
// page itself is checked without it): the `__name` values that the fake host and the benchmarks
// set there, and the bundled search script's global.
interface Window {
  [benchValue: `__${string}`]: any;
}
declare const QuexSearch: any;

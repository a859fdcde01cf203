// What the helpers' in-page functions find on the page's window: the host's bridge, and the
// `__name` values that the helpers and benchmarks set there themselves.
interface Window {
  quex: any;
  [helperValue: `__${string}`]: any;
}

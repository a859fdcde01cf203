// Facts the build writes into the page (see vite-plugins/aboutFacts.ts).
declare const __QUEX_VERSION__: string;

import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { globalThisFallback } from "./vite-plugins/globalThisFallback";
import { aboutFacts } from "./vite-plugins/aboutFacts";

export default defineConfig({
  plugins: [react(), globalThisFallback(), aboutFacts()],
  // The host serves the page from its own scheme root, so absolute asset paths are right.
  base: "/",
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsDir: "assets",
    // The host embeds the bundle; source maps would only bloat the executable.
    sourcemap: false,
    chunkSizeWarningLimit: 4096,
    // The viewer, and the frame the diagram engine draws in (loaded on the first diagram).
    rollupOptions: {
      input: {
        index: fileURLToPath(new URL("./index.html", import.meta.url)),
        diagrams: fileURLToPath(new URL("./diagrams.html", import.meta.url)),
      },
    },
  },
  // The parser's worker is loaded as a module, like the page.
  worker: { format: "es" },
  test: {
    include: ["tests/**/*.test.ts", "tests/**/*.test.tsx"],
    environment: "jsdom",
  },
});

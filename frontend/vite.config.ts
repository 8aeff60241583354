import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { searchForWorkspaceRoot, type Plugin } from "vite";
import { REGION_SHAPES_MODULE, regionShapesModule } from "./scripts/regionShapes";

// The update service the UI asks at start whether this version must be updated.
// Set VITE_UPDATE_SERVICE_URL when building to point the UI at a real service:
//   VITE_UPDATE_SERVICE_URL=https://updates.example.org npm run build
// A value stored by the user under "quorvel-backend-url" overrides it at run time.
// The default names no host that resolves, so an unconfigured build never sends
// the request to a machine nobody on the project runs.
export const DEFAULT_UPDATE_SERVICE_URL = "https://update.tessaly.invalid";

if (!process.env.VITE_UPDATE_SERVICE_URL?.trim()) {
  process.env.VITE_UPDATE_SERVICE_URL = DEFAULT_UPDATE_SERVICE_URL;
}

/** The region map's outlines, drawn from their npm packages while the UI is built. */
function regionShapes(): Plugin {
  const resolved = `\0${REGION_SHAPES_MODULE}`;
  return {
    name: "tessaly-region-shapes",
    resolveId: (id) => (id === REGION_SHAPES_MODULE ? resolved : undefined),
    load: (id) => (id === resolved ? regionShapesModule() : undefined),
  };
}

export default defineConfig({
  // Relative asset addresses: the desktop shell serves dist/ under its own scheme.
  base: "./",
  plugins: [react(), regionShapes()],
  // The zone names live in the repository's data/, beside the backend's other files; the dev
  // server and Vitest load nothing outside the allowed folders.
  server: {
    fs: {
      allow: [searchForWorkspaceRoot(process.cwd()), fileURLToPath(new URL("../data", import.meta.url))],
    },
  },
  build: {
    outDir: "dist",
    assetsDir: "assets",
    emptyOutDir: true,
    // Keep the logo a file of its own instead of an inline data address.
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    rollupOptions: {
      output: {
        inlineDynamicImports: true,
      },
    },
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./src/test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    restoreMocks: true,
  },
});

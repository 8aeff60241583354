/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Base address of the update service; vite.config.ts fills in its default. */
  readonly VITE_UPDATE_SERVICE_URL: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}

/** Built by scripts/regionShapes.ts through the Vite plugin in vite.config.ts. */
declare module "virtual:region-shapes" {
  /** Size of the picture in SVG units. */
  export const MAP_WIDTH: number;
  export const MAP_HEIGHT: number;
  /** One outline per region code, as an SVG path; `dot` marks a region too small to see. */
  export const REGION_SHAPES: ReadonlyArray<{ code: string; d: string; dot?: [number, number] }>;
  /** The frames of the regions drawn apart from the main picture. */
  export const INSET_BOXES: ReadonlyArray<{ code: string; x: number; y: number; width: number; height: number }>;
}

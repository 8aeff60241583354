/// <reference types="vite/client" />

interface ImportMetaEnv {
  /** Base address of the update service; vite.config.ts fills in its default. */
  readonly VITE_UPDATE_SERVICE_URL: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}

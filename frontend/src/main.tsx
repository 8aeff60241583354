// The UI script's entry: mounts the root inside the language context.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "./AppRoot";
import { LanguageProvider } from "./i18n";
import "./styles.css";

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <LanguageProvider>
        <AppRoot />
      </LanguageProvider>
    </StrictMode>,
  );
}

// The language context: the chosen language, kept in storage, with its look-ups.
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from "react";
import type { Language } from "../types";
import { LANGUAGE_KEY } from "../storage/keys";
import { readItem, writeItem } from "../storage/store";
import type { CatalogueKey } from "./catalogue";
import { DEFAULT_LANGUAGE, inlineText, parseLanguage } from "./languages";
import { translate } from "./translate";

export interface LanguageContextValue {
  language: Language;
  setLanguage: (code: Language) => void;
  /** Catalogue look-up in the current language. */
  t: (key: CatalogueKey) => string;
  /** An inline pair: English for "en", the Simplified Chinese text otherwise. */
  pick: (zh: string, en: string) => string;
}

const fallback: LanguageContextValue = {
  language: DEFAULT_LANGUAGE,
  setLanguage: () => undefined,
  t: (key) => translate(DEFAULT_LANGUAGE, key),
  pick: (zh) => zh,
};

const LanguageContext = createContext<LanguageContextValue>(fallback);

export function readStoredLanguage(): Language {
  return parseLanguage(readItem(LANGUAGE_KEY));
}

export function LanguageProvider({ children }: { children: ReactNode }) {
  const [language, setLanguageState] = useState<Language>(readStoredLanguage);

  useEffect(() => {
    writeItem(LANGUAGE_KEY, language);
  }, [language]);

  const setLanguage = useCallback((code: Language) => setLanguageState(parseLanguage(code)), []);

  const value = useMemo<LanguageContextValue>(
    () => ({
      language,
      setLanguage,
      t: (key) => translate(language, key),
      pick: (zh, en) => inlineText(language, zh, en),
    }),
    [language, setLanguage],
  );

  return <LanguageContext.Provider value={value}>{children}</LanguageContext.Provider>;
}

export function useLanguage(): LanguageContextValue {
  return useContext(LanguageContext);
}

// A catalogue text in a language, with the zh-CN text standing in for a missing one.
import type { Language } from "../types";
import { catalogue, type CatalogueKey } from "./catalogue";

/** The text of key in language, falling back to the zh-CN text, else "". */
export function translate(language: Language, key: CatalogueKey): string {
  const text = catalogue[language]?.[key];
  if (text) return text;
  return catalogue["zh-CN"][key] ?? "";
}

// The three languages of the UI and the choice of an inline text pair.
import type { Language } from "../types";

export interface LanguageOption {
  code: Language;
  flag: string;
  label: string;
}

/** In the order of the language switch. */
export const LANGUAGES: readonly LanguageOption[] = [
  { code: "zh-CN", flag: "🇨🇳", label: "简体中文" },
  { code: "zh-TW", flag: "🇭🇰", label: "繁體中文" },
  { code: "en", flag: "🇺🇸", label: "English" },
];

export const DEFAULT_LANGUAGE: Language = "zh-CN";

/** "zh-TW" and "en" are taken as they are; anything else means "zh-CN". */
export function parseLanguage(value: unknown): Language {
  return value === "zh-TW" || value === "en" ? value : DEFAULT_LANGUAGE;
}

/**
 * The rule for texts written inline as a pair: English for "en", the
 * Simplified Chinese text otherwise (also for "zh-TW").
 */
export function inlineText(language: Language, zh: string, en: string): string {
  return language === "en" ? en : zh;
}

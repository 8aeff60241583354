// The texts and languages of the UI, from one import.
export { CATALOGUE_KEYS, catalogue, type CatalogueKey } from "./catalogue";
export { LANGUAGES, DEFAULT_LANGUAGE, inlineText, parseLanguage, type LanguageOption } from "./languages";
export { translate } from "./translate";
export { REGION_NAMES, regionLabel, formatCount, countNoun, clockText } from "./format";
export { LanguageProvider, useLanguage, readStoredLanguage, type LanguageContextValue } from "./LanguageProvider";

import { inlineText } from "../i18n";
import type { Language } from "../types";

// Canada's provinces and territories. Every other region of a +1 number (a state, DC, a US
// territory, or none at all for an invalid or unknown row) reads as the United States.
const CANADIAN_REGIONS: ReadonlySet<string> = new Set([
  "AB", "BC", "MB", "NB", "NL", "NS", "NT", "NU", "ON", "PE", "QC", "SK", "YT",
]);

/** The country a preview row's region lies in. */
export function countryText(region: string, language: Language): string {
  return CANADIAN_REGIONS.has(region)
    ? inlineText(language, "加拿大", "Canada")
    : inlineText(language, "美国", "United States");
}

import { describe, expect, it } from "vitest";
import type { Language } from "../types";
import { countryText } from "./country";

const CANADA: Record<Language, string> = { "zh-CN": "加拿大", "zh-TW": "加拿大", en: "Canada" };
const UNITED_STATES: Record<Language, string> = { "zh-CN": "美国", "zh-TW": "美国", en: "United States" };

describe.each(["zh-CN", "zh-TW", "en"] as const)("countryText in %s", (language) => {
  it.each(["AB", "BC", "MB", "NB", "NL", "NS", "NT", "NU", "ON", "PE", "QC", "SK", "YT"])(
    "%s is Canadian",
    (region) => {
      expect(countryText(region, language)).toBe(CANADA[language]);
    },
  );

  // States that share a first letter with a province, DC, territories, and rows with no state.
  it.each(["NE", "NY", "NC", "ND", "NH", "CA", "DC", "PR", "GU", "VI", "on", " ON", "无效", "未识别", ""])(
    "%j is American",
    (region) => {
      expect(countryText(region, language)).toBe(UNITED_STATES[language]);
    },
  );
});

// Region labels, counts and clock times as every page writes them.
import type { Language } from "../types";

/** Chinese names of the state codes, then the two status regions of the backend. */
export const REGION_NAMES: Readonly<Record<string, string>> = {
  AL: "阿拉巴马", AK: "阿拉斯加", AZ: "亚利桑那",
  AR: "阿肯色", CA: "加利福尼亚", CO: "科罗拉多",
  CT: "康涅狄格", DE: "特拉华", FL: "佛罗里达",
  GA: "佐治亚", HI: "夏威夷", ID: "爱达荷",
  IL: "伊利诺伊", IN: "印第安纳", IA: "艾奥瓦",
  KS: "堪萨斯", KY: "肯塔基", LA: "路易斯安那",
  ME: "缅因", MD: "马里兰", MA: "马萨诸塞",
  MI: "密歇根", MN: "明尼苏达", MS: "密西西比",
  MO: "密苏里", MT: "蒙大拿", NE: "内布拉斯加",
  NV: "内华达", NH: "新罕布什尔", NJ: "新泽西",
  NM: "新墨西哥", NY: "纽约", NC: "北卡罗来纳",
  ND: "北达科他", OH: "俄亥俄", OK: "俄克拉荷马",
  OR: "俄勒冈", PA: "宾夕法尼亚", RI: "罗德岛",
  SC: "南卡罗来纳", SD: "南达科他", TN: "田纳西",
  TX: "德克萨斯", UT: "犹他", VT: "佛蒙特",
  VA: "弗吉尼亚", WA: "华盛顿州", WV: "西弗吉尼亚",
  WI: "威斯康星", WY: "怀俄明", DC: "华盛顿",
  PR: "波多黎各", 未识别: "未识别", 无效: "无效",
};

/** A region code for tables: the code alone in English, else code（name）. */
export function regionLabel(code: string, language: Language): string {
  if (language === "en") return code;
  const name = Object.prototype.hasOwnProperty.call(REGION_NAMES, code) ? REGION_NAMES[code] : undefined;
  return name ? `${code}（${name}）` : code;
}

const countFormat = new Intl.NumberFormat("zh-CN");

/** A count with comma-grouped thousands, the same in every language. */
export function formatCount(n: number): string {
  return countFormat.format(Number.isFinite(n) ? n : 0);
}

/** A count with its English noun, singular for exactly one: "1 file", "2 files", "1,234 rows". */
export function countNoun(n: number, one: string, many: string): string {
  return `${formatCount(n)} ${n === 1 ? one : many}`;
}

const TIME_ZONES: Record<Language, string> = {
  "zh-CN": "Asia/Shanghai",
  "zh-TW": "Asia/Shanghai",
  en: "America/New_York",
};

const clockFormats = new Map<string, Intl.DateTimeFormat>();

function clockFormat(timeZone: string): Intl.DateTimeFormat {
  let format = clockFormats.get(timeZone);
  if (!format) {
    format = new Intl.DateTimeFormat("en-US", {
      timeZone,
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
      hour: "2-digit",
      minute: "2-digit",
      second: "2-digit",
      hourCycle: "h23",
    });
    clockFormats.set(timeZone, format);
  }
  return format;
}

/**
 * "YYYY/MM/DD hh:mm:ss" on the wall clock of Shanghai, or of New York for
 * English. A value that is no valid point in time comes back as it was.
 */
export function clockText(instant: Date | number | string, language: Language): string {
  const date = instant instanceof Date ? instant : new Date(instant);
  if (Number.isNaN(date.getTime())) return String(instant);
  const parts = clockFormat(TIME_ZONES[language] ?? TIME_ZONES["zh-CN"]).formatToParts(date);
  const part = (type: Intl.DateTimeFormatPartTypes, width: number): string => {
    const value = parts.find((p) => p.type === type)?.value ?? "";
    if (!/^\d+$/.test(value)) return "00";
    // Some engines still write midnight as 24 despite h23.
    const digits = type === "hour" && value === "24" ? "00" : value;
    return digits.padStart(width, "0");
  };
  return `${part("year", 4)}/${part("month", 2)}/${part("day", 2)} ${part("hour", 2)}:${part("minute", 2)}:${part("second", 2)}`;
}

import { act, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { LANGUAGE_KEY } from "../storage/keys";
import type { Language } from "../types";
import { CATALOGUE_KEYS, catalogue } from "./catalogue";
import { LanguageProvider, useLanguage } from "./LanguageProvider";
import { translate } from "./translate";

describe("catalogue", () => {
  it.each(["zh-CN", "zh-TW", "en"] as const)("%s has the same 40 keys, none empty", (language) => {
    expect(CATALOGUE_KEYS).toHaveLength(40);
    expect(Object.keys(catalogue[language]).sort()).toEqual([...CATALOGUE_KEYS].sort());
    for (const key of CATALOGUE_KEYS) expect(catalogue[language][key]).not.toBe("");
  });

  it.each([
    ["zh-TW", ["新增處理", "處理結果", "匯出中心", "匯入記錄", "設定更新"]],
    ["en", ["New Job", "Results", "Export Center", "Import Logs", "Settings"]],
    ["zh-CN", ["新建处理", "处理结果", "导出中心", "导入日志", "设置更新"]],
  ] as const)("navigation labels in %s", (language, labels) => {
    expect(["newProcess", "results", "exportCenter", "importLogs", "settings"].map((k) => translate(language, k as never))).toEqual(labels);
  });

  it("falls back to the zh-CN text when a language lacks one", () => {
    const saved = catalogue.en.faq;
    catalogue.en.faq = "";
    try {
      expect(translate("en", "faq")).toBe("常见问题");
    } finally {
      catalogue.en.faq = saved;
    }
  });
});

function Probe() {
  const { language, t, pick, setLanguage } = useLanguage();
  return (
    <div>
      <span data-testid="lang">{language}</span>
      <span data-testid="nav">{t("newProcess")}</span>
      <span data-testid="inline">{pick("导出中心标题", "Export title")}</span>
      <button onClick={() => setLanguage("en")}>en</button>
    </div>
  );
}

describe("LanguageProvider", () => {
  it.each<[string | null, Language]>([
    [null, "zh-CN"],
    ["", "zh-CN"],
    ["zh-cn", "zh-CN"],
    ["fr", "zh-CN"],
    ["zh-CN", "zh-CN"],
    ["zh-TW", "zh-TW"],
    ["en", "en"],
  ])("stored %j starts in %s and is written back", (stored, expected) => {
    if (stored !== null) window.localStorage.setItem(LANGUAGE_KEY, stored);
    render(
      <LanguageProvider>
        <Probe />
      </LanguageProvider>,
    );
    expect(screen.getByTestId("lang")).toHaveTextContent(expected);
    expect(window.localStorage.getItem(LANGUAGE_KEY)).toBe(expected);
  });

  it("zh-TW shows catalogue texts in Traditional Chinese and inline texts in Simplified Chinese", () => {
    window.localStorage.setItem(LANGUAGE_KEY, "zh-TW");
    render(
      <LanguageProvider>
        <Probe />
      </LanguageProvider>,
    );
    expect(screen.getByTestId("nav")).toHaveTextContent("新增處理");
    expect(screen.getByTestId("inline")).toHaveTextContent("导出中心标题");
  });

  it("a change shows at once and is stored", () => {
    render(
      <LanguageProvider>
        <Probe />
      </LanguageProvider>,
    );
    act(() => screen.getByText("en").click());
    expect(screen.getByTestId("nav")).toHaveTextContent("New Job");
    expect(screen.getByTestId("inline")).toHaveTextContent("Export title");
    expect(window.localStorage.getItem(LANGUAGE_KEY)).toBe("en");
  });

  it("outside the provider a component sees zh-CN and a setter that does nothing", () => {
    render(<Probe />);
    act(() => screen.getByText("en").click());
    expect(screen.getByTestId("lang")).toHaveTextContent("zh-CN");
    expect(screen.getByTestId("nav")).toHaveTextContent("新建处理");
  });
});

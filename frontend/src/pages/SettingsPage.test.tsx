import { screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { VersionInfo } from "../types";
import { SettingsPage, type SettingsPageProps } from "./SettingsPage";
import { renderInLanguage } from "./testing";

const DEFAULT_RECORD: VersionInfo = {
  latest_version: "v1.0.0",
  minimum_version: "v1.0.0",
  must_update: false,
  download_url: "",
  database_date: "2026-07-20",
};

function props(parts: Partial<SettingsPageProps> = {}): SettingsPageProps {
  return {
    themeId: "business-blue",
    versionInfo: DEFAULT_RECORD,
    databaseDate: "2026-05-10",
    onThemeChange: vi.fn(),
    onCheckVersion: vi.fn(),
    onClearCurrentData: vi.fn(),
    ...parts,
  };
}

const versionLines = () => [...document.querySelectorAll(".version-lines")].map((box) => [...box.children].map((line) => line.textContent));

describe("SettingsPage", () => {
  it("before any answer shows the built-in record and our own version", () => {
    const view = renderInLanguage(<SettingsPage {...props()} />);
    expect(versionLines()).toEqual([
      ["当前版本: v1.0.3", "更新状态: 已是可用版本", "最新版本: v1.0.0", "最低可用版本: v1.0.0"],
      ["API接口数据库: 2026-05-10", "数据库每 2 天自动检查更新"],
    ]);
    expect(document.querySelector(".status-pill.ok.compact")).toHaveTextContent("绿色状态：可用");
    view.switchLanguage("en");
    expect(versionLines()[0]).toEqual(["Version: v1.0.3", "Update status: Available version", "Latest version: v1.0.0", "Minimum version: v1.0.0"]);
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("Version, Database, and Theme Settings");
  });

  it("shows a demanded update, and our version where the record has none", () => {
    const view = renderInLanguage(
      <SettingsPage {...props({ versionInfo: { must_update: true, download_url: "https://example.org/d", extra: 1 } })} />,
    );
    expect(versionLines()).toEqual([
      ["当前版本: v1.0.3", "更新状态: 必须更新后继续使用", "最新版本: v1.0.3", "最低可用版本: v1.0.3"],
      ["API接口数据库: 2026-05-10", "数据库每 2 天自动检查更新"],
    ]);
    // The service's date is not the data's; the page shows the one it is given.
    view.rerenderPage(<SettingsPage {...props({ versionInfo: { ...DEFAULT_RECORD, database_date: "2026-08-01", latest_version: "v2.0.0" } })} />);
    expect(versionLines()[0][2]).toBe("最新版本: v2.0.0");
    expect(versionLines()[1][0]).toBe("API接口数据库: 2026-05-10");
    view.rerenderPage(<SettingsPage {...props({ databaseDate: "" })} />);
    expect(versionLines()[1][0]).toBe("API接口数据库: …");
  });

  it("calls the root for the update check and for clearing", async () => {
    const p = props();
    renderInLanguage(<SettingsPage {...p} />);
    await userEvent.click(screen.getByRole("button", { name: "检查更新" }));
    expect(p.onCheckVersion).toHaveBeenCalledTimes(1);
    await userEvent.click(screen.getByRole("button", { name: "清除当前数据" }));
    expect(p.onClearCurrentData).toHaveBeenCalledTimes(1);
  });

  it("offers the three themes in order, marks the current one and picks another", async () => {
    const p = props({ themeId: "night-dark" });
    const view = renderInLanguage(<SettingsPage {...p} />, "en");
    const cards = [...document.querySelectorAll<HTMLButtonElement>(".theme-card")];
    expect(cards.map((c) => c.textContent)).toEqual([
      "商务蓝白底浅灰，蓝色主按钮，绿色成功",
      "深色夜间深色背景，蓝/青主色，适合夜间使用",
      "翡翠绿/效率绿浅绿灰背景，绿色主色，强调数据处理成功感",
    ]);
    expect(cards.map((c) => c.classList.contains("active"))).toEqual([false, true, false]);
    expect(cards.map((c) => c.querySelector(".theme-swatch")!.className)).toEqual([
      "theme-swatch business-blue",
      "theme-swatch night-dark",
      "theme-swatch emerald-green",
    ]);
    await userEvent.click(cards[2]);
    expect(p.onThemeChange).toHaveBeenCalledWith("emerald-green");
    view.rerenderPage(<SettingsPage {...p} themeId="emerald-green" />);
    expect(document.querySelector(".theme-card.active")).toHaveTextContent("翡翠绿/效率绿");
  });
});

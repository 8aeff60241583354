import { fireEvent, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { DatabaseInfo, VersionInfo } from "../types";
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
    tableInfo: null,
    hasResults: false,
    jobRunning: false,
    canUpdateReferenceData: true,
    canUseBundledReferenceData: true,
    callingHours: { start: "08:00", end: "21:00" },
    onCallingHoursChange: vi.fn(),
    onThemeChange: vi.fn(),
    onCheckVersion: vi.fn(),
    onClearCurrentData: vi.fn(),
    onSelectReferenceReport: vi.fn(),
    onUpdateReferenceData: vi.fn(),
    onUseBundledReferenceData: vi.fn(),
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

  const TABLE = { database_date: "2026-05-10", entries: 310368 };
  const AUTO = ["数据库每 2 天自动检查更新", "Database checks for updates every 2 days automatically"];
  it.each<[string, DatabaseInfo | null, boolean, string[][], boolean]>([
    ["nothing known yet", null, true, [], false],
    ["a shell that gives the size only", TABLE, true, [["号码段条目: 310,368", "NPA-NXX entries: 310,368"]], false],
    [
      "the data that came with the program",
      { ...TABLE, user_table: false },
      true,
      [["号码段条目: 310,368", "NPA-NXX entries: 310,368"], ["数据来源: 随附数据", "Source: the data that came with Tessaly"]],
      false,
    ],
    [
      "the user's own table",
      { ...TABLE, user_table: true },
      true,
      [
        ["号码段条目: 310,368", "NPA-NXX entries: 310,368"],
        ["数据来源: 已更新的号码数据（用户数据文件夹）", "Source: your updated number data (in your data folder)"],
      ],
      true,
    ],
    ["the user's own table, a shell that cannot go back", { ...TABLE, user_table: true }, false, [
      ["号码段条目: 310,368", "NPA-NXX entries: 310,368"],
      ["数据来源: 已更新的号码数据（用户数据文件夹）", "Source: your updated number data (in your data folder)"],
    ], false],
  ])("the database panel with %s", (_name, tableInfo, canUseBundledReferenceData, added, offersBundled) => {
    const view = renderInLanguage(<SettingsPage {...props({ tableInfo, canUseBundledReferenceData })} />);
    expect(versionLines()[1]).toEqual(["API接口数据库: 2026-05-10", ...added.map(([zh]) => zh), AUTO[0]]);
    expect(screen.queryByRole("button", { name: "使用随附数据" }) !== null).toBe(offersBundled);
    view.switchLanguage("en");
    expect(versionLines()[1]).toEqual(["API Database: 2026-05-10", ...added.map(([, en]) => en), AUTO[1]]);
    expect(screen.getByRole("button", { name: "Update the number data…" })).toBeEnabled();
  });

  it.each<[string, Partial<SettingsPageProps>, string, boolean]>([
    ["a shell without the operations", { canUpdateReferenceData: false }, "此版本的桌面程序不能更新号码数据。", true],
    ["a run or export under way", { jobRunning: true }, "识别或导出进行中，结束后才能更换号码数据。", false],
  ])("with %s no new table can be built, and the page says why", (_name, parts, reason, bundledOffered) => {
    renderInLanguage(<SettingsPage {...props({ tableInfo: { database_date: "2026-05-10", entries: 1, user_table: true }, ...parts })} />);
    const update = screen.getByRole("button", { name: "更新号码数据…" });
    expect(update).toBeDisabled();
    expect(update).toHaveAccessibleDescription(reason);
    expect(screen.getByRole("button", { name: "使用随附数据" }).hasAttribute("disabled")).toBe(!bundledOffered);
  });
});

describe("the calling hours", () => {
  const field = (name: string) => screen.getByLabelText(name) as HTMLInputElement;

  it("shows the stored window and hands on each whole window typed, but not one that ends before it starts", async () => {
    const p = props({ callingHours: { start: "09:00", end: "18:30" } });
    const view = renderInLanguage(<SettingsPage {...p} />);
    expect(screen.getByRole("heading", { name: "可拨打时段" })).toBeInTheDocument();
    expect([field("开始（当地时间）").value, field("结束（当地时间）").value]).toEqual(["09:00", "18:30"]);

    fireEvent.change(field("开始（当地时间）"), { target: { value: "07:15" } });
    expect(p.onCallingHoursChange).toHaveBeenLastCalledWith({ start: "07:15", end: "18:30" });

    fireEvent.change(field("结束（当地时间）"), { target: { value: "06:00" } });
    expect(p.onCallingHoursChange).toHaveBeenCalledTimes(1);
    expect(field("结束（当地时间）")).toHaveAccessibleDescription("开始时间须早于结束时间。");

    // A field half typed is no window either.
    fireEvent.change(field("结束（当地时间）"), { target: { value: "9:3" } });
    expect(p.onCallingHoursChange).toHaveBeenCalledTimes(1);
    view.switchLanguage("en");
    expect(field("To (local time)")).toHaveAccessibleDescription("Enter the start and the end as hh:mm, e.g. 08:00.");

    await userEvent.click(screen.getByRole("button", { name: "Back to 08:00–21:00" }));
    expect(p.onCallingHoursChange).toHaveBeenLastCalledWith({ start: "08:00", end: "21:00" });
    expect(field("From (local time)")).not.toHaveAttribute("aria-invalid");
    expect([field("From (local time)").value, field("To (local time)").value]).toEqual(["08:00", "21:00"]);
  });
});

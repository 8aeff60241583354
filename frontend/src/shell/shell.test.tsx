import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { LanguageProvider } from "../i18n";
import { DEFAULT_VERSION_INFO } from "../state/versionInfo";
import type { VersionInfo } from "../types";
import { AppShell } from "./AppShell";
import { HelpDialog } from "./HelpDialog";
import { ConfirmDialog } from "./Modal";

function renderShell(versionInfo: VersionInfo, onPageChange = vi.fn(), onOpenHelp = vi.fn(), databaseDate = "2026-05-10") {
  render(
    <LanguageProvider>
      <AppShell
        activePage="results"
        onPageChange={onPageChange}
        versionInfo={versionInfo}
        databaseDate={databaseDate}
        onOpenHelp={onOpenHelp}
      >
        <p>page body</p>
      </AppShell>
      <HelpDialog open databaseDate={databaseDate} onClose={vi.fn()} />
    </LanguageProvider>,
  );
  return { onPageChange, onOpenHelp };
}

describe("AppShell and StatusBar", () => {
  // The date is the data's: a date in the update service's record does not show.
  it.each<[string, VersionInfo, string, string, string]>([
    ["the built-in record", DEFAULT_VERSION_INFO, "2026-05-10", "当前版本: v1.0.0", "API接口数据库: 2026-05-10"],
    ["a record without versions or date", { must_update: false }, "2026-05-10", "当前版本: v1.0.3", "API接口数据库: 2026-05-10"],
    ["a service answer with its own date", { latest_version: "v2.0.0", database_date: "2026-09-01" }, "2026-05-10", "当前版本: v2.0.0", "API接口数据库: 2026-05-10"],
    ["the data's date not known yet", DEFAULT_VERSION_INFO, "", "当前版本: v1.0.0", "API接口数据库: …"],
  ])("with %s the pills read the version and date", (_name, info, date, version, database) => {
    renderShell(info, vi.fn(), vi.fn(), date);
    expect(screen.getByText(version)).toHaveClass("status-pill");
    expect(screen.getByText(database)).toHaveClass("status-pill", "ok");
  });

  it("lists the five pages in order, marks the shown one and reports clicks", () => {
    const { onPageChange, onOpenHelp } = renderShell(DEFAULT_VERSION_INFO);
    const nav = screen.getByRole("navigation");
    const items = within(nav).getAllByRole("button");
    expect(items.map((item) => item.textContent)).toEqual(["新建处理", "处理结果", "导出中心", "导入日志", "设置更新"]);
    expect(items[1]).toHaveClass("nav-item", "active");
    items.forEach((item) => expect(item).toBeEnabled());
    fireEvent.click(items[3]);
    expect(onPageChange).toHaveBeenCalledWith("logs");
    const statusBar = document.querySelector<HTMLElement>(".status-bar");
    fireEvent.click(within(statusBar!).getByRole("button", { name: "帮助中心" }));
    expect(onOpenHelp).toHaveBeenCalledTimes(1);
    expect(screen.getByText("page body").closest("main")).toHaveClass("content-frame");
  });

  it("a flag button redraws every text of the shell, the help dialog's included", () => {
    renderShell(DEFAULT_VERSION_INFO);
    const english = screen.getByRole("button", { name: "English" });
    expect(english).not.toHaveClass("active");
    act(() => english.click());
    expect(english).toHaveClass("flag-button", "active");
    expect(screen.getByText("Version: v1.0.0")).toBeInTheDocument();
    expect(within(screen.getByRole("navigation")).getByText("Export Center")).toBeInTheDocument();
    const help = screen.getByRole("dialog", { name: "Help" });
    expect(within(help).getAllByRole("heading").map((h) => h.textContent)).toEqual([
      "Help",
      "Quick Start",
      "Formats",
      "Field Guide",
      "Export Notes",
      "FAQ",
      "Number Data",
      "Map Data",
    ]);
    expect(help.querySelector(".help-number-data p")).toHaveTextContent(/^Number block data as of 2026-05-10\. US blocks come from NANPA/);
    act(() => screen.getByRole("button", { name: "繁體中文" }).click());
    expect(within(screen.getByRole("dialog")).getByText("快速開始")).toBeInTheDocument();
    // Inline texts stay Simplified Chinese in zh-TW.
    expect(within(screen.getByRole("dialog")).getByText("导出说明")).toBeInTheDocument();
  });
});

describe("ConfirmDialog", () => {
  it("closes only by its buttons", () => {
    const onClose = vi.fn();
    const onConfirm = vi.fn();
    const { rerender } = render(
      <ConfirmDialog open title="清除当前数据" message="m" confirmLabel="确认清除" onClose={onClose} onConfirm={onConfirm} />,
    );
    const dialog = screen.getByRole("dialog", { name: "清除当前数据" });
    fireEvent.click(dialog);
    fireEvent.keyDown(dialog, { key: "Escape" });
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "取消" }));
    fireEvent.click(screen.getByRole("button", { name: "清除当前数据" }));
    expect(onClose).toHaveBeenCalledTimes(2);
    fireEvent.click(screen.getByRole("button", { name: "确认清除" }));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    rerender(<ConfirmDialog open={false} title="t" message="m" confirmLabel="c" onClose={onClose} onConfirm={onConfirm} />);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

// Changing the number table from the settings page, through the real pages against a fake shell.
import { screen, waitFor, within } from "@testing-library/react";
import userEvent, { type UserEvent } from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { deferred, installBridge, renderApp, result } from "./test/appHarness";
import type { DatabaseInfo, ReferenceUpdateResponse } from "./types";

vi.mock("./update/UpdateServiceClient", () => ({
  UpdateServiceClient: class {
    checkVersion = () => Promise.resolve({ must_update: false });
  },
}));

afterEach(() => {
  delete window.tessaly;
});

const NANPA = "/home/li/下载/all-utilized-codes.zip";
const CNAC = "C:\\Users\\li\\Downloads\\co-code-status.csv";
const NPA = "/home/li/下载/npa-report.csv";
const ANSWER: ReferenceUpdateResponse = { database_date: "2026-12-01", entries: 310512, previous_date: "2026-05-10", user_table: true };

type Bridge = ReturnType<typeof installBridge>["bridge"];

const statusDate = () => document.querySelector(".status-bar .status-pill.ok")?.textContent;
const panelLines = () => [...document.querySelectorAll(".version-lines")][1].textContent;
const form = () => screen.getByRole("dialog", { name: "更新号码数据" });
const rowOf = (label: RegExp) => within(form()).getByRole("button", { name: label }).closest("li")!;

/** The app started on a shell whose table is described by info, the settings page on show. */
async function start(info: Partial<DatabaseInfo> = {}) {
  const shell = installBridge();
  shell.bridge.App.GetDatabaseInfo.mockResolvedValue({ database_date: "2026-05-10", entries: 310368, ...info });
  renderApp();
  const user = userEvent.setup();
  await waitFor(() => expect(statusDate()).toBe("API接口数据库: 2026-05-10"));
  return { bridge: shell.bridge, user };
}

/** One run, so that there are results a change of table drops. */
async function runOnce(bridge: Bridge, user: UserEvent) {
  bridge.App.SelectInputFile.mockResolvedValue("/lists/numbers.csv");
  bridge.App.ProcessNumbers.mockResolvedValue(result({ database_date: "2026-05-10" }));
  await user.click(screen.getByRole("button", { name: "新建处理" }));
  await user.click(screen.getByRole("button", { name: /选择|更换/ }));
  await user.click(screen.getByRole("button", { name: "开始识别" }));
  await screen.findByRole("heading", { name: "真实处理摘要" });
}

async function openForm(user: UserEvent) {
  await user.click(screen.getByRole("button", { name: "设置更新" }));
  await user.click(screen.getByRole("button", { name: "更新号码数据…" }));
  return form();
}

async function choose(bridge: Bridge, user: UserEvent, label: RegExp, path: string) {
  bridge.App.SelectReferenceReport.mockResolvedValueOnce(path);
  await user.click(within(form()).getByRole("button", { name: label }));
}

/** Both required reports chosen, and the optional one when given. */
async function chooseReports(bridge: Bridge, user: UserEvent, npa = "") {
  await choose(bridge, user, /NANPA 已使用号段/, NANPA);
  await choose(bridge, user, /CNAC/, CNAC);
  if (npa) await choose(bridge, user, /NANPA 区号报告/, npa);
}

async function showResults(user: UserEvent) {
  await user.click(screen.getByRole("button", { name: "处理结果" }));
}

describe("choosing the reports", () => {
  it("shows each file by name, keeps it on a cancel, shows a failed dialog, and starts only with both required ones", async () => {
    const { bridge, user } = await start();
    const dialog = await openForm(user);
    const startButton = within(dialog).getByRole("button", { name: "开始更新" });
    expect(within(dialog).getByRole("button", { name: /NANPA 已使用号段/ })).toHaveFocus();
    expect(within(dialog).getAllByText("未选择")).toHaveLength(3);
    expect(startButton).toBeDisabled();

    await choose(bridge, user, /NANPA 已使用号段/, NANPA);
    const nanpa = within(rowOf(/NANPA 已使用号段/)).getByText("all-utilized-codes.zip");
    expect(nanpa).toHaveAttribute("title", NANPA);
    // A cancelled dialog answers ""; the choice stays.
    await choose(bridge, user, /NANPA 已使用号段/, "");
    expect(within(rowOf(/NANPA 已使用号段/)).getByText("all-utilized-codes.zip")).toBeInTheDocument();
    expect(within(rowOf(/NANPA 已使用号段/)).getByRole("button")).toHaveTextContent("更换");
    expect(startButton).toBeDisabled();

    bridge.App.SelectReferenceReport.mockRejectedValueOnce(new Error("无法打开文件对话框"));
    await user.click(within(dialog).getByRole("button", { name: /CNAC/ }));
    expect(within(dialog).getByRole("alert")).toHaveTextContent("无法打开文件对话框");
    await choose(bridge, user, /CNAC/, CNAC);
    expect(within(dialog).queryByRole("alert")).toBeNull();
    expect(within(rowOf(/CNAC/)).getByText("co-code-status.csv")).toHaveAttribute("title", CNAC);
    expect(startButton).toBeEnabled();
    expect(within(rowOf(/NANPA 区号报告/)).getByText("未选择")).toBeInTheDocument();
    expect(bridge.App.SelectReferenceReport.mock.calls).toEqual([["nanpa"], ["nanpa"], ["cnac"], ["cnac"]]);
    expect(bridge.App.UpdateReferenceData).not.toHaveBeenCalled();
  });

  it.each([
    ["without the area-code report", "", { nanpa_zip: NANPA, cnac_csv: CNAC }],
    ["with the area-code report", NPA, { nanpa_zip: NANPA, cnac_csv: CNAC, npa_report: NPA }],
  ])("%s sends the chosen paths", async (_name, npa, request) => {
    const { bridge, user } = await start();
    await openForm(user);
    await chooseReports(bridge, user, npa);
    bridge.App.UpdateReferenceData.mockResolvedValueOnce(ANSWER);
    await user.click(within(form()).getByRole("button", { name: "开始更新" }));
    await within(form()).findByText("号码数据已更新，新数据已立即生效。");
    expect(bridge.App.UpdateReferenceData.mock.calls).toEqual([[request]]);
  });
});

describe("building the table", () => {
  it("without results: busy with every control held, then the new table everywhere", async () => {
    const { bridge, user } = await start({ user_table: false });
    const dialog = await openForm(user);
    expect(within(dialog).getByText("新数据将立即生效，当前的处理结果会被清除。")).toBeInTheDocument();
    await chooseReports(bridge, user);
    const answer = deferred<ReferenceUpdateResponse>();
    bridge.App.UpdateReferenceData.mockReturnValueOnce(answer.promise);
    await user.click(within(dialog).getByRole("button", { name: "开始更新" }));

    // No results to lose: no question, straight to work.
    expect(screen.getAllByRole("dialog")).toHaveLength(1);
    expect(within(dialog).getByRole("status")).toHaveTextContent("正在读取报告并生成号码表…");
    expect(within(dialog).getAllByRole("button").filter((button) => !button.hasAttribute("disabled"))).toEqual([]);
    expect(dialog.textContent).not.toMatch(/\d\s*%/);

    await user.click(within(dialog).getByRole("button", { name: "更新号码数据" }));
    expect(form()).toBeInTheDocument();
    answer.resolve(ANSWER);
    await within(dialog).findByText("号码数据已更新，新数据已立即生效。");
    expect(within(dialog).getByRole("status")).toHaveTextContent("号码数据已更新，新数据已立即生效。");
    expect([...dialog.querySelectorAll(".version-lines > div")].map((line) => line.textContent)).toEqual([
      "数据日期: 2026-12-01",
      "号码段条目: 310,512",
      "此前数据日期: 2026-05-10",
    ]);
    expect(statusDate()).toBe("API接口数据库: 2026-12-01");

    await user.click(within(dialog).getByRole("button", { name: "完成" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(panelLines()).toContain("API接口数据库: 2026-12-01");
    expect(panelLines()).toContain("号码段条目: 310,512");
    expect(panelLines()).toContain("数据来源: 已更新的号码数据（用户数据文件夹）");
    expect(screen.getByRole("button", { name: "使用随附数据" })).toBeEnabled();
    await user.click(screen.getByRole("button", { name: "帮助中心" }));
    expect(within(screen.getByRole("dialog", { name: "帮助中心" })).getByText(/^号码段数据截至 2026-12-01。/)).toBeInTheDocument();
  });

  it("with results: asks first; declined changes nothing, confirmed clears the results", async () => {
    const { bridge, user } = await start();
    await runOnce(bridge, user);
    await openForm(user);
    await chooseReports(bridge, user);
    await user.click(within(form()).getByRole("button", { name: "开始更新" }));
    let ask = screen.getByRole("dialog", { name: "更换号码数据" });
    expect(within(ask).getByText("更换号码数据后立即生效，当前处理结果和导出选择将被移除，导入日志会保留。")).toBeInTheDocument();
    await user.click(within(ask).getByRole("button", { name: "取消" }));
    expect(screen.queryByRole("dialog", { name: "更换号码数据" })).toBeNull();
    expect(bridge.App.UpdateReferenceData).not.toHaveBeenCalled();
    expect(within(rowOf(/CNAC/)).getByText("co-code-status.csv")).toBeInTheDocument();

    bridge.App.UpdateReferenceData.mockResolvedValueOnce(ANSWER);
    await user.click(within(form()).getByRole("button", { name: "开始更新" }));
    ask = screen.getByRole("dialog", { name: "更换号码数据" });
    await user.click(within(ask).getByRole("button", { name: "确认更换" }));
    await within(form()).findByText("号码数据已更新，新数据已立即生效。");
    expect(bridge.App.UpdateReferenceData).toHaveBeenCalledTimes(1);
    await user.click(within(form()).getByRole("button", { name: "完成" }));
    await showResults(user);
    expect(screen.getByRole("heading", { name: "暂无处理结果，请先导入号码并开始识别。" })).toBeInTheDocument();
    expect(statusDate()).toBe("API接口数据库: 2026-12-01");
  });

  it("a refused update shows the backend's text and leaves the app, the table and the choices as they were", async () => {
    const { bridge, user } = await start({ user_table: false });
    await runOnce(bridge, user);
    await openForm(user);
    await chooseReports(bridge, user, NPA);
    const refusal = "区号报告的日期 2026-04-01 早于当前号码表（2026-05-10），未替换任何数据";
    bridge.App.UpdateReferenceData.mockRejectedValueOnce(new Error(refusal));
    await user.click(within(form()).getByRole("button", { name: "开始更新" }));
    await user.click(screen.getByRole("button", { name: "确认更换" }));

    expect(await within(form()).findByRole("alert")).toHaveTextContent(refusal);
    expect(within(form()).queryByRole("status")).toBeNull();
    for (const [label, name] of [
      [/NANPA 已使用号段/, "all-utilized-codes.zip"],
      [/CNAC/, "co-code-status.csv"],
      [/NANPA 区号报告/, "npa-report.csv"],
    ] as const) {
      expect(within(rowOf(label)).getByText(name)).toBeInTheDocument();
    }
    expect(within(form()).getByRole("button", { name: "开始更新" })).toBeEnabled();
    expect(statusDate()).toBe("API接口数据库: 2026-05-10");

    await user.click(within(form()).getByRole("button", { name: "取消" }));
    expect(panelLines()).toContain("数据来源: 随附数据");
    expect(screen.queryByRole("button", { name: "使用随附数据" })).toBeNull();
    await showResults(user);
    expect(screen.getByRole("heading", { name: "真实处理摘要" })).toBeInTheDocument();
  });
});

describe("going back to the data that came with the program", () => {
  it.each<[string, Partial<DatabaseInfo>, boolean, boolean]>([
    ["the user's table", { user_table: true }, true, true],
    ["the bundled table", { user_table: false }, true, false],
    ["a shell that does not say", {}, true, false],
    ["the user's table, a shell without the operation", { user_table: true }, false, false],
  ])("is offered only where it applies: %s", async (_name, info, operation, offered) => {
    const { bridge } = await start(info);
    if (!operation) delete (bridge.App as Partial<Bridge["App"]>).UseBundledReferenceData;
    await userEvent.click(screen.getByRole("button", { name: "设置更新" }));
    expect(screen.queryByRole("button", { name: "使用随附数据" }) !== null).toBe(offered);
  });

  it("asks when there are results; a refusal keeps them, a success shows the bundled table and clears them", async () => {
    const { bridge, user } = await start({ user_table: true });
    await runOnce(bridge, user);
    await user.click(screen.getByRole("button", { name: "设置更新" }));

    bridge.App.UseBundledReferenceData.mockRejectedValueOnce(new Error("无法删除用户数据文件夹中的号码表"));
    await user.click(screen.getByRole("button", { name: "使用随附数据" }));
    await user.click(within(screen.getByRole("dialog", { name: "使用随附数据" })).getByRole("button", { name: "确认更换" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("无法删除用户数据文件夹中的号码表");
    expect(panelLines()).toContain("数据来源: 已更新的号码数据（用户数据文件夹）");
    await showResults(user);
    expect(screen.getByRole("heading", { name: "真实处理摘要" })).toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: "设置更新" }));
    bridge.App.UseBundledReferenceData.mockResolvedValueOnce({ database_date: "2026-04-30", entries: 309001 });
    await user.click(screen.getByRole("button", { name: "使用随附数据" }));
    await user.click(within(screen.getByRole("dialog", { name: "使用随附数据" })).getByRole("button", { name: "确认更换" }));
    expect(await screen.findByRole("status")).toHaveTextContent("已改用随附数据，立即生效。");
    expect(screen.queryByRole("alert")).toBeNull();
    expect(statusDate()).toBe("API接口数据库: 2026-04-30");
    expect(panelLines()).toContain("号码段条目: 309,001");
    expect(panelLines()).toContain("数据来源: 随附数据");
    expect(screen.queryByRole("button", { name: "使用随附数据" })).toBeNull();
    expect(bridge.App.UseBundledReferenceData).toHaveBeenCalledTimes(2);
    await showResults(user);
    expect(screen.getByRole("heading", { name: "暂无处理结果，请先导入号码并开始识别。" })).toBeInTheDocument();
  });
});

describe("the time zone release in the help", () => {
  const helpRelease = async (user: UserEvent) => {
    await user.click(screen.getByRole("button", { name: "帮助中心" }));
    const help = screen.getByRole("dialog", { name: "帮助中心" });
    const text = help.querySelector(".help-tzdata")?.textContent ?? "";
    await user.click(within(help).getByRole("button", { name: "帮助中心" }));
    return text;
  };

  const useBundled = async (bridge: Bridge, user: UserEvent, info: DatabaseInfo) => {
    bridge.App.UseBundledReferenceData.mockResolvedValueOnce(info);
    await user.click(screen.getByRole("button", { name: "使用随附数据" }));
    await screen.findByText("已改用随附数据，立即生效。");
  };

  it("stays through a built table, follows the bundled table's own, and stays where that names none", async () => {
    const { bridge, user } = await start({ user_table: false, tzdata: "2026f" });
    expect(await helpRelease(user)).toMatch(/IANA 时区数据库 2026f 版/);

    // The build's answer names no release: the one in use is still the backend's.
    await openForm(user);
    await chooseReports(bridge, user);
    bridge.App.UpdateReferenceData.mockResolvedValueOnce(ANSWER);
    await user.click(within(form()).getByRole("button", { name: "开始更新" }));
    await user.click(await within(form()).findByRole("button", { name: "完成" }));
    expect(await helpRelease(user)).toMatch(/IANA 时区数据库 2026f 版/);

    await useBundled(bridge, user, { database_date: "2026-04-30", entries: 309001, tzdata: "2026g" });
    expect(await helpRelease(user)).toMatch(/IANA 时区数据库 2026g 版/);

    await openForm(user);
    await chooseReports(bridge, user);
    bridge.App.UpdateReferenceData.mockResolvedValueOnce(ANSWER);
    await user.click(within(form()).getByRole("button", { name: "开始更新" }));
    await user.click(await within(form()).findByRole("button", { name: "完成" }));
    await useBundled(bridge, user, { database_date: "2026-04-30", entries: 309001 });
    expect(await helpRelease(user)).toMatch(/IANA 时区数据库 2026g 版/);
  });
});

describe("a shell that cannot build a table", () => {
  it.each<[string, () => void]>([
    ["an ordinary browser", () => undefined],
    ["no report dialog", () => delete (installBridge().bridge.App as Partial<Bridge["App"]>).SelectReferenceReport],
    ["no build", () => delete (installBridge().bridge.App as Partial<Bridge["App"]>).UpdateReferenceData],
  ])("%s: the update is not offered, and the page says why", async (_name, arrange) => {
    arrange();
    renderApp();
    await userEvent.click(screen.getByRole("button", { name: "设置更新" }));
    const update = screen.getByRole("button", { name: "更新号码数据…" });
    expect(update).toBeDisabled();
    expect(update).toHaveAccessibleDescription("此版本的桌面程序不能更新号码数据。");
  });
});

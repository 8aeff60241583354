import { fireEvent, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { StageItem } from "../types";
import { NewProcessPage, type NewProcessPageProps } from "./NewProcessPage";
import { renderInLanguage } from "./testing";

const stages = (statuses: StageItem["status"][]): StageItem[] =>
  [
    ["import", "导入文件"],
    ["clean", "清洗号码"],
    ["match", "匹配地区"],
    ["stats", "生成统计"],
    ["complete", "完成"],
  ].map(([id, label], i) => ({ id, label, status: statuses[i] }));

function props(parts: Partial<NewProcessPageProps> = {}): NewProcessPageProps {
  return {
    coreBlocked: false,
    inputPath: "",
    processing: false,
    processStages: stages(["等待", "等待", "等待", "等待", "等待"]),
    processMessage: "",
    processError: "",
    onSelectInputFile: vi.fn(),
    onStartProcess: vi.fn(),
    ...parts,
  };
}

const dropZone = () => document.querySelector<HTMLButtonElement>(".drop-zone")!;
const startButton = () => document.querySelector<HTMLButtonElement>(".action-button")!;

describe("NewProcessPage", () => {
  it("asks for a file when none is chosen and still lets the run start", async () => {
    const p = props();
    renderInLanguage(<NewProcessPage {...p} />);
    expect(dropZone()).toHaveTextContent("点击选择或拖入号码文件");
    expect(dropZone().querySelector(".path-text")).toHaveTextContent(
      "支持 TXT、CSV；XLSX 已预留，下一版接入。先清洗空格、符号和常见脏格式。",
    );
    expect(startButton()).toBeEnabled();
    expect(startButton()).toHaveTextContent("开始识别");
    await userEvent.click(startButton());
    expect(p.onStartProcess).toHaveBeenCalledWith({ numberColumn: "auto", deduplicate: true, keepOriginalColumns: true });
    await userEvent.click(dropZone());
    expect(p.onSelectInputFile).toHaveBeenCalledTimes(1);
  });

  it("shows the chosen path on one line under the selected-file line", () => {
    const path = "C:\\Users\\someone\\Documents\\a very long folder name\\".repeat(6) + "numbers.csv";
    renderInLanguage(<NewProcessPage {...props({ inputPath: path })} />);
    expect(dropZone().querySelector("strong")).toHaveTextContent("已选择文件");
    const line = dropZone().querySelector(".path-text")!;
    expect(line.textContent).toBe(path);
    expect(line).toHaveAttribute("title", path);
  });

  it("hands the chosen options to the run; the country choice changes nothing", async () => {
    const p = props();
    renderInLanguage(<NewProcessPage {...p} />);
    const [country, column] = screen.getAllByRole("combobox") as HTMLSelectElement[];
    expect([...country.options].map((o) => o.value)).toEqual(["us", "fr", "es"]);
    expect([...column.options].map((o) => o.textContent)).toEqual(["自动扫描所有列", "第一列", "phone / mobile / tel"]);
    await userEvent.selectOptions(country, "fr");
    await userEvent.selectOptions(column, "phone");
    await userEvent.click(screen.getByLabelText("去重"));
    await userEvent.click(startButton());
    expect(p.onStartProcess).toHaveBeenLastCalledWith({ numberColumn: "phone", deduplicate: false, keepOriginalColumns: true });
    await userEvent.click(screen.getByLabelText("保留原始列"));
    await userEvent.selectOptions(column, "first");
    await userEvent.click(startButton());
    expect(p.onStartProcess).toHaveBeenLastCalledWith({ numberColumn: "first", deduplicate: false, keepOriginalColumns: false });
  });

  it("starts again from the default options when shown anew", async () => {
    const p = props();
    const view = renderInLanguage(<NewProcessPage {...p} />);
    await userEvent.selectOptions(screen.getAllByRole("combobox")[1], "first");
    await userEvent.click(screen.getByLabelText("去重"));
    view.rerenderPage(<div />);
    view.rerenderPage(<NewProcessPage {...p} />);
    await userEvent.click(startButton());
    expect(p.onStartProcess).toHaveBeenLastCalledWith({ numberColumn: "auto", deduplicate: true, keepOriginalColumns: true });
  });

  it.each([
    { name: "blocked", parts: { coreBlocked: true }, zh: "需要更新后才能开始识别", en: "Update required", disabled: true },
    { name: "blocked while running", parts: { coreBlocked: true, processing: true }, zh: "需要更新后才能开始识别", en: "Update required", disabled: true },
    { name: "running", parts: { processing: true }, zh: "正在识别...", en: "Processing...", disabled: true },
    { name: "idle", parts: {}, zh: "开始识别", en: "Start", disabled: false },
  ])("start button when $name", ({ parts, zh, en, disabled }) => {
    const view = renderInLanguage(<NewProcessPage {...props(parts)} />);
    expect(startButton()).toHaveTextContent(zh);
    expect(startButton().disabled).toBe(disabled);
    view.switchLanguage("en");
    expect(startButton()).toHaveTextContent(en);
  });

  it("keeps choosing a file and options usable while blocked", async () => {
    const p = props({ coreBlocked: true });
    renderInLanguage(<NewProcessPage {...p} />);
    await userEvent.click(dropZone());
    expect(p.onSelectInputFile).toHaveBeenCalled();
    await userEvent.click(screen.getByLabelText("去重"));
    expect(screen.getByLabelText("去重")).not.toBeChecked();
    await userEvent.click(startButton());
    expect(p.onStartProcess).not.toHaveBeenCalled();
  });

  it("shows both message lines at once", () => {
    renderInLanguage(<NewProcessPage {...props({ processMessage: "识别完成：成功 1 条，未识别 0 条，无效 0 条。", processError: "输入文件为空" })} />);
    expect(document.querySelector(".success-text")).toHaveTextContent("识别完成：成功 1 条，未识别 0 条，无效 0 条。");
    expect(document.querySelector(".error-text")).toHaveTextContent("输入文件为空");
  });

  it("draws each stage with its position, label and status, coloured by status class", () => {
    const view = renderInLanguage(<NewProcessPage {...props({ processStages: stages(["完成", "完成", "失败", "等待", "等待"]) })} />);
    const boxes = [...document.querySelectorAll(".progress-step")];
    expect(boxes.map((b) => b.className)).toEqual([
      "progress-step 完成",
      "progress-step 完成",
      "progress-step 失败",
      "progress-step 等待",
      "progress-step 等待",
    ]);
    expect(boxes.map((b) => b.textContent)).toEqual(["1导入文件完成", "2清洗号码完成", "3匹配地区失败", "4生成统计等待", "5完成等待"]);
    view.switchLanguage("en");
    expect(boxes.map((b) => b.textContent)).toEqual([
      "1Import fileDone",
      "2Clean numbersDone",
      "3Match regionFailed",
      "4Build statsWaiting",
      "5DoneWaiting",
    ]);
  });

  it("shows unknown stage words as stored in English", () => {
    renderInLanguage(
      <NewProcessPage {...props({ processStages: [{ id: "extra", label: "额外", status: "暂停" as StageItem["status"] }] })} />,
      "en",
    );
    expect(document.querySelector(".progress-step")).toHaveTextContent("1额外暂停");
  });

  it("in zh-TW shows catalogue texts in Traditional and fixed texts, stages and statuses as stored", () => {
    renderInLanguage(<NewProcessPage {...props({ processStages: stages(["完成", "处理中", "等待", "等待", "等待"]) })} />, "zh-TW");
    expect(screen.getByText("新增處理")).toBeInTheDocument();
    expect(document.querySelector(".steps")!.textContent).toBe("1 匯入資料2 識別設定3 開始識別");
    expect(dropZone()).toHaveTextContent("点击选择或拖入号码文件");
    expect(document.querySelector(".progress-step")).toHaveTextContent("导入文件完成");
    expect(screen.getByRole("option", { name: "United States（美国）" })).toBeInTheDocument();
  });

  it("marks the zone as the drop target and highlights it while a file hovers", () => {
    renderInLanguage(<NewProcessPage {...props()} />);
    const zone = dropZone();
    expect(zone.style.getPropertyValue("--tessaly-drop-target")).toBe("drop");
    expect(zone).not.toHaveClass("is-drag-over");
    fireEvent.dragEnter(zone);
    expect(zone).toHaveClass("is-drag-over");
    // Moving onto the icon inside the zone keeps the highlight.
    // jsdom has no DragEvent; a mouse event of the same name carries relatedTarget.
    const leave = (to: Element) => fireEvent(zone, new MouseEvent("dragleave", { bubbles: true, relatedTarget: to }));
    leave(zone.querySelector("strong")!);
    expect(zone).toHaveClass("is-drag-over");
    leave(document.body);
    expect(zone).not.toHaveClass("is-drag-over");
    fireEvent.dragOver(zone);
    expect(zone).toHaveClass("is-drag-over");
    const drop = fireEvent.drop(zone);
    expect(drop).toBe(false); // default handling prevented
    expect(zone).not.toHaveClass("is-drag-over");
  });
});

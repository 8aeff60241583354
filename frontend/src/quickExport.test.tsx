// The shortest way from a run to the export of three states, through the real pages.
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { REGION_SHAPES } from "./pages/regionShapes";
import { installBridge, region, renderApp, result } from "./test/appHarness";

vi.mock("./update/UpdateServiceClient", () => ({
  UpdateServiceClient: class {
    checkVersion = () => Promise.resolve({ must_update: false });
  },
}));

// Every region of the reference table and the two status regions: 71 tick boxes, in the
// backend's order of codes.
const CODES = [...REGION_SHAPES.map((shape) => shape.code).sort(), "无效", "未识别"];
const answer = result({ region_stats: CODES.map((code) => region(code, 10)) });

afterEach(() => {
  delete window.tessaly;
});

/** Brings a region's row into the drawn window, as scrolling the page to it does. */
function scrollTo(code: string) {
  const table = document.querySelector<HTMLElement>(".export-region-table")!;
  const body = table.querySelector("tbody")!;
  body.getBoundingClientRect = () => ({ top: -CODES.indexOf(code) * 40 }) as DOMRect;
  fireEvent.scroll(document);
}

describe("exporting three states", () => {
  it.each([
    // From a fresh start the folder is still to be chosen; a later run keeps it.
    ["the first run after a start", 6, false],
    ["a later run, the folder chosen before", 5, true],
  ])("%s: %i clicks", async (_name, expected, folderChosen) => {
    const { bridge } = installBridge();
    bridge.App.SelectInputFile.mockResolvedValue("/lists/numbers.csv");
    bridge.App.ProcessNumbers.mockResolvedValue(answer);
    bridge.App.SelectOutputDirectory.mockResolvedValue("/out");
    bridge.App.ExportNumbers.mockResolvedValue({ files: ["/out/quorvel_merged.txt"], rows: 30 });
    renderApp();
    const user = userEvent.setup();
    const run = async () => {
      await user.click(screen.getByRole("button", { name: "新建处理" }));
      await user.click(screen.getByRole("button", { name: /选择|更换/ }));
      await user.click(screen.getByRole("button", { name: "开始识别" }));
      await waitFor(() => expect(screen.getByRole("heading", { name: "真实处理摘要" })).toBeInTheDocument());
    };
    if (folderChosen) {
      await run();
      await user.click(screen.getByRole("button", { name: "导出中心" }));
      await user.click(screen.getByRole("button", { name: "选择目录" }));
    }
    await run();

    // Counted from the results page the run lands on.
    let clicks = 0;
    const click = async (element: Element) => {
      clicks++;
      await user.click(element);
    };
    await click(screen.getByRole("button", { name: "导出中心" }));
    await click(screen.getByRole("button", { name: "只选 CA（加利福尼亚）" }));
    scrollTo("NY");
    await click(screen.getByRole("checkbox", { name: "NY（纽约）" }));
    scrollTo("TX");
    await click(screen.getByRole("checkbox", { name: "TX（德克萨斯）" }));
    if (!folderChosen) await click(screen.getByRole("button", { name: "选择目录" }));
    await waitFor(() => expect(document.querySelector(".export-action-panel .path-text")).toHaveTextContent("/out"));
    await click(screen.getByRole("button", { name: "导出所选文件" }));

    await waitFor(() => expect(bridge.App.ExportNumbers).toHaveBeenCalledTimes(1));
    expect(bridge.App.ExportNumbers.mock.calls[0][0]).toEqual({
      output_dir: "/out",
      mode: "merged",
      format: "txt",
      regions: ["CA", "NY", "TX"],
      file_rows: true,
    });
    expect(clicks).toBe(expected);
    await waitFor(() =>
      expect(within(document.querySelector<HTMLElement>(".export-action-bottom")!).getByText("导出完成：30 行，1 个文件。")).toBeInTheDocument(),
    );
  });
});

import { fireEvent, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { RegionMapPanel } from "./RegionMapPanel";
import { REGION_SHAPES } from "./regionShapes";
import { makeResult, regionStat, renderInLanguage } from "./testing";

const CANADA = ["AB", "BC", "MB", "NB", "NL", "NS", "NT", "NU", "ON", "PE", "QC", "SK", "YT"];
const TERRITORIES = ["DC", "PR", "AS", "GU", "MP", "VI"];

const run = makeResult([
  regionStat("CA", 9653),
  regionStat("TX", 120),
  regionStat("ON", 10),
  regionStat("GU", 3),
  regionStat("未识别", 7),
  regionStat("无效", 1234),
]);

const regionControls = () => screen.getAllByRole("checkbox");
const checkedCodes = () =>
  regionControls()
    .filter((el) => el.getAttribute("aria-checked") === "true")
    .map((el) => el.getAttribute("data-code"));

describe("RegionMapPanel", () => {
  it("draws every state, territory and province of the reference table once", () => {
    const codes = REGION_SHAPES.map((shape) => shape.code);
    expect(codes).toHaveLength(69);
    expect(new Set(codes).size).toBe(69);
    for (const code of [...CANADA, ...TERRITORIES, "AK", "HI", "CA", "RI"]) expect(codes).toContain(code);
    for (const shape of REGION_SHAPES) expect(shape.d, shape.code).toMatch(/^M[\d.]+,[\d.]+l/);
  });

  it("makes a control of each region with rows, named by code and count, in either language", () => {
    const view = renderInLanguage(<RegionMapPanel processResult={run} selected={new Set(["CA", "ON"])} onRegionToggle={vi.fn()} onRegionOnly={vi.fn()} />);
    expect(regionControls().map((el) => el.getAttribute("aria-label"))).toEqual(
      expect.arrayContaining(["CA（加利福尼亚） 9,653", "TX（德克萨斯） 120", "ON 10", "GU 3"]),
    );
    expect(regionControls()).toHaveLength(4);
    expect(screen.getByText("1,234 条无效、7 条未识别，不在地图上")).toBeInTheDocument();
    view.switchLanguage("en");
    expect(screen.getByRole("checkbox", { name: "CA 9,653" })).toHaveAttribute("tabindex", "0");
    expect(screen.getByText("1,234 invalid and 7 unknown rows are not on the map")).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "Where the numbers are registered" })).toBeInTheDocument();
  });

  it("toggles a region by click and by Space through onRegionToggle, and aria-checked follows the selection", async () => {
    const onRegionToggle = vi.fn();
    const view = renderInLanguage(<RegionMapPanel processResult={run} selected={new Set(["CA", "ON"])} onRegionToggle={onRegionToggle} onRegionOnly={vi.fn()} />);
    expect(checkedCodes().sort()).toEqual(["CA", "ON"]);

    await userEvent.click(screen.getByRole("checkbox", { name: "TX（德克萨斯） 120" }));
    expect(onRegionToggle).toHaveBeenLastCalledWith("TX");
    screen.getByRole("checkbox", { name: "GU 3" }).focus();
    await userEvent.keyboard(" ");
    expect(onRegionToggle).toHaveBeenLastCalledWith("GU");
    await userEvent.keyboard("{Enter}");
    expect(onRegionToggle).toHaveBeenCalledTimes(2);

    view.rerenderPage(<RegionMapPanel processResult={run} selected={new Set(["TX", "GU"])} onRegionToggle={onRegionToggle} onRegionOnly={vi.fn()} />);
    expect(checkedCodes().sort()).toEqual(["GU", "TX"]);
    expect(document.querySelector('[data-code="CA"]')).toHaveClass("is-unselected");
  });

  it("selects only a region by a double click, the menu key or the context menu, and says so in its tooltip", async () => {
    const onRegionToggle = vi.fn();
    const onRegionOnly = vi.fn();
    const view = renderInLanguage(
      <RegionMapPanel processResult={run} selected={new Set(["CA", "ON"])} onRegionToggle={onRegionToggle} onRegionOnly={onRegionOnly} />,
    );
    const tx = screen.getByRole("checkbox", { name: "TX（德克萨斯） 120" });
    await userEvent.dblClick(tx.querySelector("path")!);
    expect(onRegionOnly.mock.calls).toEqual([["TX"]]);
    // The two clicks of the double click toggle there and back; the only-this call comes last.
    expect(onRegionToggle.mock.calls).toEqual([["TX"], ["TX"]]);

    screen.getByRole("checkbox", { name: "GU 3" }).focus();
    await userEvent.keyboard("{ContextMenu}");
    expect(onRegionOnly).toHaveBeenLastCalledWith("GU");
    const menu = fireEvent.contextMenu(screen.getByRole("checkbox", { name: "ON 10" }).querySelector("path")!);
    expect(onRegionOnly).toHaveBeenLastCalledWith("ON");
    expect(menu).toBe(false); // the web view's own menu is not shown over a region
    // Outside the regions the menu stays the web view's.
    expect(fireEvent.contextMenu(document.querySelector(".region-map-inset")!)).toBe(true);
    expect(onRegionOnly).toHaveBeenCalledTimes(3);

    expect(tx.querySelector("title")).toHaveTextContent("TX（德克萨斯） 120：单击勾选或取消；双击、右键或按菜单键只选此地区");
    view.switchLanguage("en");
    expect(screen.getByRole("checkbox", { name: "TX 120" }).querySelector("title")).toHaveTextContent(
      "TX 120: click to tick or untick; double-click, right-click or press the menu key to select only this region",
    );
  });

  it("shades by band, darkest for the most rows,, and leaves regions without rows neutral", () => {
    renderInLanguage(<RegionMapPanel processResult={run} selected={new Set()} onRegionToggle={vi.fn()} onRegionOnly={vi.fn()} />);
    const shade = (code: string) => document.querySelector(`[data-code="${code}"]`)!.getAttribute("class")!.match(/shade-(\d)/)![1];
    expect([shade("GU"), shade("ON"), shade("TX"), shade("CA")]).toEqual(["1", "2", "4", "5"]);
    expect(document.querySelectorAll("path.region-map-region.is-empty")).toHaveLength(69 - 4);
    const legend = [...document.querySelectorAll(".region-map-legend li")].map((li) => li.textContent);
    expect(legend).toEqual(["1–91 个地区", "10–991 个地区", "100–9991 个地区", "1,000–9,9991 个地区", "无号码", "未选择"]);
  });

  it("shows the region, its rows and share while pointed at or focused", () => {
    renderInLanguage(<RegionMapPanel processResult={run} selected={new Set(["CA"])} onRegionToggle={vi.fn()} onRegionOnly={vi.fn()} />, "en");
    const ca = screen.getByRole("checkbox", { name: "CA 9,653" });
    fireEvent.pointerOver(ca.querySelector("path")!);
    const detail = () => document.querySelector(".region-map-detail")?.textContent;
    // 9,653 of the 11,027 kept rows.
    expect(detail()).toBe("CA9,653 rows · 87.5%Selected");
    fireEvent.pointerLeave(document.querySelector("svg")!);
    expect(detail()).toBeUndefined();
    fireEvent.focus(screen.getByRole("checkbox", { name: "GU 3" }));
    expect(detail()).toBe("GU3 rows · 0.0%Not selected");
  });

  it("with no rows on the map leaves every region neutral and says so", () => {
    const empty = makeResult([regionStat("无效", 2)]);
    renderInLanguage(<RegionMapPanel processResult={empty} selected={new Set(["无效"])} onRegionToggle={vi.fn()} onRegionOnly={vi.fn()} />);
    expect(screen.queryAllByRole("checkbox")).toHaveLength(0);
    expect(screen.getByText("没有可在地图上显示的号码。")).toBeInTheDocument();
    expect(screen.getByText("2 条无效、0 条未识别，不在地图上")).toBeInTheDocument();
  });
});

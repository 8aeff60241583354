import { fireEvent, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import type { GroupStat, ProcessResponse } from "../types";
import { CarrierStatsPanel } from "./CarrierStatsPanel";
import { CityStatsPanel } from "./CityStatsPanel";
import { GROUP_ROW_HEIGHT } from "./GroupStatsPanel";
import { groupStat as group, makeResult, regionStat, renderInLanguage } from "./testing";

// 20 kept rows: Springfield in three regions, two names with equal rows, a name only in one region.
const STATS = [
  group("IL", "Springfield", 4),
  group("MA", "Springfield", 1),
  group("MO", "Springfield", 2),
  group("OR", "Portland", 5),
  group("ME", "Portland", 1),
  group("IL", "chicago", 3),
  group("TX", "Austin", 3),
  group("未识别", "未知城市", 1),
];

function run(stats: GroupStat[], kind: "city" | "carrier"): ProcessResponse {
  const result = makeResult([regionStat("IL", 20)]);
  return kind === "city" ? { ...result, city_stats: stats } : { ...result, carrier_stats: stats };
}

const PANELS = [
  {
    kind: "city" as const,
    render: (result: ProcessResponse) => <CityStatsPanel processResult={result} />,
    zh: { title: "城市分布", column: "城市", search: "搜索城市或州代码", none: "本次识别没有城市数据。", count: "5 个城市", zero: "0 个城市" },
    en: { title: "Cities", column: "City", none: "This run has no city data.", count: "5 cities", one: "1 city" },
  },
  {
    kind: "carrier" as const,
    render: (result: ProcessResponse) => <CarrierStatsPanel processResult={result} />,
    zh: { title: "运营商分布", column: "运营商", search: "搜索运营商或州代码", none: "本次识别没有运营商数据。", count: "5 个运营商", zero: "0 个运营商" },
    en: { title: "Carriers", column: "Carrier", none: "This run has no carrier data.", count: "5 carriers", one: "1 carrier" },
  },
];

const bodyCells = () =>
  [...document.querySelectorAll(".group-stats-window tbody tr:not(.window-spacer)")].map((tr) =>
    [...tr.querySelectorAll("td")].map((td) => td.textContent),
  );
const names = () => bodyCells().map((cells) => cells[0]);
const tag = () => document.querySelector(".group-stats-panel .soft-tag")!.textContent;

describe.each(PANELS)("$kind panel", ({ kind, render, zh, en }) => {
  it("lists each name once with its regions, by rows, in either language", () => {
    const view = renderInLanguage(render(run(STATS, kind)));
    expect(screen.getByRole("heading", { name: zh.title })).toBeInTheDocument();
    expect(tag()).toBe(zh.count);
    expect(screen.getByRole("searchbox", { name: zh.search })).toHaveValue("");
    expect(bodyCells()).toEqual([
      ["Springfield", "IL, MO, MA", "7", "35.0%"],
      ["Portland", "OR, ME", "6", "30.0%"],
      // Equal rows: by name, letter case aside.
      ["Austin", "TX（德克萨斯）", "3", "15.0%"],
      ["chicago", "IL（伊利诺伊）", "3", "15.0%"],
      ["未知城市", "未识别（未识别）", "1", "5.0%"],
    ]);
    const springfield = document.querySelector(".group-stats-window tbody tr td:nth-child(2)")!;
    expect(springfield).toHaveAttribute("title", "IL（伊利诺伊）, MO（密苏里）, MA（马萨诸塞）");
    view.switchLanguage("en");
    expect(screen.getByRole("heading", { name: en.title })).toBeInTheDocument();
    expect(screen.getByRole("columnheader", { name: en.column })).toBeInTheDocument();
    expect(tag()).toBe(en.count);
    expect(bodyCells()[2]).toEqual(["Austin", "TX", "3", "15.0%"]);
  });

  it("sorts by the header clicked, again the other way round", async () => {
    renderInLanguage(render(run(STATS, kind)));
    const header = (name: string) => screen.getByRole("button", { name: new RegExp(`^${name}`) });
    expect(screen.getByRole("columnheader", { name: /号码数/ })).toHaveAttribute("aria-sort", "descending");
    await userEvent.click(header(zh.column));
    expect(names()).toEqual(["Austin", "chicago", "Portland", "Springfield", "未知城市"]);
    expect(screen.getByRole("columnheader", { name: new RegExp(zh.column) })).toHaveAttribute("aria-sort", "ascending");
    await userEvent.click(header(zh.column));
    expect(names()).toEqual(["未知城市", "Springfield", "Portland", "chicago", "Austin"]);
    await userEvent.click(header("号码数"));
    expect(names()).toEqual(["Springfield", "Portland", "Austin", "chicago", "未知城市"]);
    await userEvent.click(header("号码数"));
    expect(names()).toEqual(["未知城市", "Austin", "chicago", "Portland", "Springfield"]);
    await userEvent.click(header("州/地区"));
    expect(names().slice(0, 2)).toEqual(["Springfield", "Portland"]);
    await userEvent.click(header("占比"));
    expect(names()).toEqual(["Springfield", "Portland", "Austin", "chicago", "未知城市"]);
  });

  it("searches names, letter case aside, and the regions they were found in", async () => {
    renderInLanguage(render(run(STATS, kind)), "en");
    const search = screen.getByRole("searchbox");
    await userEvent.type(search, "PORT");
    expect(names()).toEqual(["Portland"]);
    expect(tag()).toBe(`1 of ${en.count}`);
    await userEvent.clear(search);
    await userEvent.type(search, "il");
    // No name here holds "il": these two were found in Illinois.
    expect(names()).toEqual(["Springfield", "chicago"]);
    await userEvent.clear(search);
    await userEvent.type(search, "Boston");
    expect(within(document.querySelector(".group-stats-window")!).getByRole("cell")).toHaveTextContent(
      kind === "city" ? "No city matches the search." : "No carrier matches the search.",
    );
    await userEvent.clear(search);
    expect(names()).toHaveLength(5);
  });

  it.each([
    ["an empty list", run([], kind)],
    // An answer of an older backend may lack the lists altogether.
    ["no list at all", { ...run([], kind), city_stats: undefined, carrier_stats: undefined } as unknown as ProcessResponse],
  ])("with %s shows its empty state", (_name, result) => {
    const view = renderInLanguage(render(result));
    expect(screen.getByRole("cell")).toHaveTextContent(zh.none);
    expect(screen.getByRole("cell")).toHaveClass("empty-cell");
    expect(tag()).toBe(zh.zero);
    view.switchLanguage("en");
    expect(screen.getByRole("cell")).toHaveTextContent(en.none);
  });

  it("counts one name in the singular", () => {
    renderInLanguage(render(run([group("CA", "Fresno", 1)], kind)), "en");
    expect(tag()).toBe(en.one);
  });
});

describe("a table of 11,000 cities", () => {
  const cities = Array.from({ length: 11000 }, (_, i) => group(i % 2 ? "CA" : "NY", `City ${String(i).padStart(5, "0")}`, 11000 - i));

  it("draws only the rows in view, and every row is reached by scrolling its box", () => {
    renderInLanguage(<CityStatsPanel processResult={run(cities, "city")} />);
    const box = document.querySelector<HTMLElement>(".group-stats-window")!;
    expect(names().length).toBeLessThan(40);
    expect(names()[0]).toBe("City 00000");
    // The spacers keep the box as tall as all the rows.
    const spacerHeight = [...box.querySelectorAll<HTMLElement>(".window-spacer td")].reduce((sum, td) => sum + parseFloat(td.style.height), 0);
    expect(spacerHeight + names().length * GROUP_ROW_HEIGHT).toBe(11000 * GROUP_ROW_HEIGHT);

    const body = box.querySelector("tbody")!;
    for (const index of [5000, 10999]) {
      // jsdom lays nothing out: the body's place in the box stands in for a scrolled box.
      body.getBoundingClientRect = () => ({ top: -index * GROUP_ROW_HEIGHT }) as DOMRect;
      fireEvent.scroll(box);
      expect(names()).toContain(`City ${String(index).padStart(5, "0")}`);
      expect(names().length).toBeLessThan(40);
    }
    expect(names().at(-1)).toBe("City 10999");
  });

  it("draws its first rows when the panel lies far down the page", () => {
    renderInLanguage(<CityStatsPanel processResult={run(cities, "city")} />);
    const box = document.querySelector<HTMLElement>(".group-stats-window")!;
    // Its own box scrolls the rows: where the page puts that box does not count.
    box.getBoundingClientRect = () => ({ top: 2000 }) as DOMRect;
    box.querySelector("tbody")!.getBoundingClientRect = () => ({ top: 2041 }) as DOMRect;
    fireEvent.scroll(document);
    expect(names().slice(0, 2)).toEqual(["City 00000", "City 00001"]);
  });
});

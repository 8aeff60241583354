import { act, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CallingHours, LocalTimes, TimeZoneStat } from "../types";
import { TimeZonePanel } from "./TimeZonePanel";
import { makeResult, regionStat, renderInLanguage } from "./testing";

const NINE_TO_FIVE: CallingHours = { start: "09:00", end: "17:00" };
const zone = (name: string, rows: number): TimeZoneStat => ({ zone: name, rows, share: 0 });
// Backend order: single zones by rows, then the uncertain one, then the rows without a zone.
const STATS = [
  zone("America/New_York", 500),
  zone("Europe/Lisbon", 250),
  zone("America/Chicago|America/Indiana/Indianapolis", 150),
  zone("", 100),
];
const result = makeResult([regionStat("NY", 1000)], { time_zone_stats: STATS });

function times(callable_rows: number, newYork: string, parts: Partial<LocalTimes> = {}): LocalTimes {
  return {
    at: "2027-01-03T14:30:00Z",
    tzdata: "2026f",
    callable_rows,
    zones: [
      { zone: "America/New_York", local_time: newYork, callable: true },
      { zone: "Europe/Lisbon", local_time: newYork, callable: false },
      { zone: "America/Chicago|America/Indiana/Indianapolis", local_time: "08:30|09:30", callable: false },
      { zone: "", local_time: "", callable: false },
    ],
    ...parts,
  };
}

const rowTexts = () =>
  [...document.querySelectorAll(".time-zone-panel tbody tr")].map((tr) => [...tr.querySelectorAll("td")].map((td) => td.textContent));
const sentence = () => document.querySelector(".callable-line")?.textContent;
/** Lets the answers already given reach the page. */
const settle = () => act(async () => undefined);

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
  vi.setSystemTime(new Date("2027-01-03T14:30:20Z"));
});

afterEach(() => {
  vi.useRealTimers();
});

describe("TimeZonePanel", () => {
  it("shows each zone's name, the backend's local time, rows and share, and the callable count, in both languages", async () => {
    const getLocalTimes = vi.fn().mockResolvedValue(times(500, "09:30"));
    const view = renderInLanguage(<TimeZonePanel processResult={result} callingHours={NINE_TO_FIVE} getLocalTimes={getLocalTimes} />);
    expect(sentence()).toBe("正在读取各时区的当地时间…");
    await settle();
    expect(getLocalTimes).toHaveBeenCalledWith({ start: "09:00", end: "17:00" });
    expect(sentence()).toBe("500 个号码当前处于可拨打时段（当地 09:00–17:00）");
    expect(rowTexts()).toEqual([
      ["美国东部时间（纽约）", "09:30可拨打", "500", "50.0%"],
      ["Europe/Lisbon", "09:30时段外", "250", "25.0%"],
      ["美国中部时间（芝加哥） 或 美国东部时间（印第安纳波利斯）", "08:30 或 09:30时段外", "150", "15.0%"],
      ["无时区（未识别、无效或非地理号码）", "-", "100", "10.0%"],
    ]);
    expect(document.querySelector(".time-zone-panel tr.zone-apart td")).toHaveTextContent("美国中部时间（芝加哥）");
    expect(screen.getByRole("heading", { name: "时区分布" })).toBeInTheDocument();

    view.switchLanguage("en");
    expect(sentence()).toBe("500 numbers are within calling hours now (09:00–17:00 local)");
    expect(rowTexts().map((cells) => cells.slice(0, 2))).toEqual([
      ["Eastern (New York)", "09:30Callable"],
      ["Europe/Lisbon", "09:30Outside hours"],
      ["Central (Chicago) or Eastern (Indianapolis)", "08:30 or 09:30Outside hours"],
      ["No time zone (unknown, invalid or non-geographic)", "-"],
    ]);
    // A change of language asks nothing new.
    expect(getLocalTimes).toHaveBeenCalledTimes(1);
  });

  it("asks again when the minute turns, and every minute after", async () => {
    const getLocalTimes = vi
      .fn()
      .mockResolvedValueOnce(times(500, "09:30"))
      .mockResolvedValueOnce(times(1, "09:31"))
      .mockResolvedValue(times(0, "09:32"));
    renderInLanguage(<TimeZonePanel processResult={result} callingHours={NINE_TO_FIVE} getLocalTimes={getLocalTimes} />, "en");
    await settle();
    await act(async () => vi.advanceTimersByTime(39_000));
    expect(getLocalTimes).toHaveBeenCalledTimes(1);
    await act(async () => vi.advanceTimersByTime(1_000));
    expect(getLocalTimes).toHaveBeenCalledTimes(2);
    expect(sentence()).toBe("1 number is within calling hours now (09:00–17:00 local)");
    expect(rowTexts()[0][1]).toBe("09:31Callable");
    await act(async () => vi.advanceTimersByTime(60_000));
    expect(getLocalTimes).toHaveBeenCalledTimes(3);
    expect(sentence()).toBe("0 numbers are within calling hours now (09:00–17:00 local)");
  });

  it("asks at once with new hours, and an answer to the old hours that comes late is not shown", async () => {
    let answerOld: (value: LocalTimes) => void = () => undefined;
    const getLocalTimes = vi
      .fn()
      .mockReturnValueOnce(new Promise<LocalTimes>((resolve) => (answerOld = resolve)))
      .mockResolvedValueOnce(times(750, "09:30"));
    const view = renderInLanguage(<TimeZonePanel processResult={result} callingHours={NINE_TO_FIVE} getLocalTimes={getLocalTimes} />);
    view.rerenderPage(
      <TimeZonePanel processResult={result} callingHours={{ start: "08:00", end: "21:00" }} getLocalTimes={getLocalTimes} />,
    );
    await settle();
    expect(getLocalTimes).toHaveBeenLastCalledWith({ start: "08:00", end: "21:00" });
    await act(async () => answerOld(times(1, "09:30")));
    expect(sentence()).toBe("750 个号码当前处于可拨打时段（当地 08:00–21:00）");
  });

  it("keeps a newer minute's answer when the one before it comes after it", async () => {
    let answerFirst: (value: LocalTimes) => void = () => undefined;
    const getLocalTimes = vi
      .fn()
      .mockReturnValueOnce(new Promise<LocalTimes>((resolve) => (answerFirst = resolve)))
      .mockResolvedValueOnce(times(2, "09:31"));
    renderInLanguage(<TimeZonePanel processResult={result} callingHours={NINE_TO_FIVE} getLocalTimes={getLocalTimes} />);
    await act(async () => vi.advanceTimersByTime(40_000));
    expect(rowTexts()[0][1]).toBe("09:31可拨打");
    await act(async () => answerFirst(times(1, "09:30")));
    expect(rowTexts()[0][1]).toBe("09:31可拨打");
    expect(sentence()).toBe("2 个号码当前处于可拨打时段（当地 09:00–17:00）");
  });

  it("shows the backend's text when it cannot tell the times, and recovers at the next minute", async () => {
    const getLocalTimes = vi
      .fn()
      .mockRejectedValueOnce(new Error("当前没有处理结果"))
      .mockResolvedValue(times(500, "09:31"));
    renderInLanguage(<TimeZonePanel processResult={result} callingHours={NINE_TO_FIVE} getLocalTimes={getLocalTimes} />);
    await settle();
    expect(document.querySelector(".time-zone-panel .error-text")).toHaveTextContent("当前没有处理结果");
    expect(sentence()).toBeUndefined();
    expect(rowTexts()[0][1]).toBe("-");
    await act(async () => vi.advanceTimersByTime(40_000));
    expect(document.querySelector(".time-zone-panel .error-text")).toBeNull();
    expect(rowTexts()[0][1]).toBe("09:31可拨打");
  });

  it("without the operation shows the zones with no times and no count, and stops asking once gone", async () => {
    renderInLanguage(<TimeZonePanel processResult={result} callingHours={NINE_TO_FIVE} />);
    await settle();
    expect(sentence()).toBeUndefined();
    expect(rowTexts().map((cells) => cells[1])).toEqual(["-", "-", "-", "-"]);

    const getLocalTimes = vi.fn().mockResolvedValue(times(500, "09:30"));
    const view = renderInLanguage(<TimeZonePanel processResult={result} callingHours={NINE_TO_FIVE} getLocalTimes={getLocalTimes} />);
    await settle();
    view.unmount();
    await act(async () => vi.advanceTimersByTime(5 * 60_000));
    expect(getLocalTimes).toHaveBeenCalledTimes(1);
  });
});

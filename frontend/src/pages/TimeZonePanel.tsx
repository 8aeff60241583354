import { useEffect, useId, useState } from "react";
import { errorText } from "../bridge/errors";
import { countNoun, formatCount, useLanguage } from "../i18n";
import { isUncertainZone, zoneCandidates, zoneDisplayName } from "../state/zoneNames";
import type { CallingHours, LocalTimes, ProcessResponse, ZoneNow } from "../types";
import { shareText } from "./regionRows";

export interface TimeZonePanelProps {
  processResult: ProcessResponse;
  callingHours: CallingHours;
  /** Absent where the shell cannot tell the local times; the table then shows no times. */
  getLocalTimes?: (hours: CallingHours) => Promise<LocalTimes>;
}

/** Until the next turn of the wall clock's minute, so the times shown change when the clocks do. */
const untilNextMinute = () => 60_000 - (Date.now() % 60_000);

/**
 * The backend's local times for the run's zones, asked again at every new minute and whenever
 * the run or the hours change. The web view's own zone data is never used: the backend's tzdata
 * decides, so the times agree with the callable count it works out.
 */
function useLocalTimes(
  processResult: ProcessResponse,
  hours: CallingHours,
  getLocalTimes: TimeZonePanelProps["getLocalTimes"],
) {
  const { language } = useLanguage();
  const [times, setTimes] = useState<LocalTimes | null>(null);
  const [failure, setFailure] = useState<unknown>(null);
  const { start, end } = hours;

  useEffect(() => {
    setTimes(null);
    setFailure(null);
    if (!getLocalTimes) return undefined;
    let live = true;
    let asked = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const ask = () => {
      // A slow answer must not overwrite a later one.
      const mine = ++asked;
      getLocalTimes({ start, end }).then(
        (answer) => {
          if (!live || mine !== asked) return;
          setTimes(answer);
          setFailure(null);
        },
        (reason: unknown) => {
          if (!live || mine !== asked) return;
          setFailure(reason ?? new Error(""));
        },
      );
      timer = setTimeout(ask, untilNextMinute());
    };
    ask();
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [processResult, start, end, getLocalTimes]);

  return { times, error: failure === null ? "" : errorText(failure, language) };
}

/** The run's rows by time zone, with the local time there now and how many may be called. */
export function TimeZonePanel({ processResult, callingHours, getLocalTimes }: TimeZonePanelProps) {
  const { t, pick, language } = useLanguage();
  const titleId = useId();
  const { times, error } = useLocalTimes(processResult, callingHours, getLocalTimes);
  const stats = processResult.time_zone_stats ?? [];
  const processed = processResult.summary.processed_rows;
  const now = new Map<string, ZoneNow>((times?.zones ?? []).map((zone) => [zone.zone, zone]));
  const hours = `${callingHours.start}–${callingHours.end}`;
  const zoneCount = stats.filter((stat) => stat.zone !== "" && !isUncertainZone(stat.zone)).length;
  const firstApart = stats.findIndex((stat) => stat.zone === "" || isUncertainZone(stat.zone));

  let callable: string | null = null;
  if (times) {
    const n = times.callable_rows;
    callable = pick(
      `${formatCount(n)} 个号码当前处于可拨打时段（当地 ${hours}）`,
      `${countNoun(n, "number is", "numbers are")} within calling hours now (${hours} local)`,
    );
  } else if (getLocalTimes && !error) {
    callable = pick("正在读取各时区的当地时间…", "Reading the local times…");
  }

  const localTime = (zone: string) => {
    const at = now.get(zone);
    if (zone === "" || !at || at.local_time === "") return <span className="muted-text">-</span>;
    const clock = at.local_time.split("|").join(pick(" 或 ", " or "));
    return (
      <>
        <span className="zone-clock">{clock}</span>
        <span className={at.callable ? "zone-call-tag callable" : "zone-call-tag"}>
          {at.callable ? pick("可拨打", "Callable") : pick("时段外", "Outside hours")}
        </span>
      </>
    );
  };

  return (
    <section className="data-panel time-zone-panel" aria-labelledby={titleId}>
      <div className="panel-title-row">
        <h2 id={titleId}>{t("timeZones")}</h2>
        <span className="soft-tag">
          {pick(`${formatCount(zoneCount)} 个时区`, countNoun(zoneCount, "time zone", "time zones"))}
        </span>
      </div>
      {callable ? <p className="callable-line">{callable}</p> : null}
      {error ? <p className="error-text">{error}</p> : null}
      <div className="table-wrap" tabIndex={0} role="region" aria-labelledby={titleId}>
        <table className="compact-table">
          <thead>
            <tr>
              <th>{pick("时区", "Time zone")}</th>
              <th>{pick("当地时间", "Local time")}</th>
              <th className="numeric">{pick("号码数", "Rows")}</th>
              <th className="numeric">{pick("占比", "Share")}</th>
            </tr>
          </thead>
          <tbody>
            {stats.map((stat, index) => (
              <tr
                key={stat.zone}
                className={[
                  stat.zone === "" ? "zone-none" : isUncertainZone(stat.zone) ? "zone-uncertain" : "",
                  index === firstApart && index > 0 ? "zone-apart" : "",
                ].join(" ").trim() || undefined}
              >
                <td className="zone-name" title={stat.zone ? zoneCandidates(stat.zone).join(", ") : undefined}>
                  {zoneDisplayName(stat.zone, language)}
                </td>
                <td>{localTime(stat.zone)}</td>
                <td className="numeric">{formatCount(stat.rows)}</td>
                <td className="numeric">{shareText(stat.rows, processed)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </section>
  );
}

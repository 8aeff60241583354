// The settings page's calling hours: the local window in which the results page counts numbers
// as callable.
import { useId, useState } from "react";
import { useLanguage } from "../i18n";
import { DEFAULT_CALLING_HOURS, isCallingHours, isClockTime } from "../storage/settings";
import type { TextPair } from "../state/originalColumns";
import type { CallingHours } from "../types";

const ends: ReadonlyArray<[keyof CallingHours, TextPair]> = [
  ["start", ["开始（当地时间）", "From (local time)"]],
  ["end", ["结束（当地时间）", "To (local time)"]],
];

export interface CallingHoursPanelProps {
  callingHours: CallingHours;
  onChange: (hours: CallingHours) => void;
}

export function CallingHoursPanel({ callingHours, onChange }: CallingHoursPanelProps) {
  const { t, pick } = useLanguage();
  const errorId = useId();
  // What the fields hold, which may be half typed; only a whole window is handed on.
  const [draft, setDraft] = useState<CallingHours>(callingHours);

  const edit = (next: CallingHours) => {
    setDraft(next);
    if (isCallingHours(next)) onChange(next);
  };

  const error = !isClockTime(draft.start) || !isClockTime(draft.end)
    ? pick("请按 时:分 填写开始和结束时间，例如 08:00。", "Enter the start and the end as hh:mm, e.g. 08:00.")
    : !isCallingHours(draft)
      ? pick("开始时间须早于结束时间。", "The start must be before the end.")
      : "";
  const defaultText = `${DEFAULT_CALLING_HOURS.start}–${DEFAULT_CALLING_HOURS.end}`;

  return (
    <section className="data-panel calling-hours-panel">
      <h2>{t("callingHours")}</h2>
      <p className="muted-text">
        {pick(
          "处理结果的时区分布按号码所在时区的当地时间统计此时段内可拨打的号码。",
          "The results page's time zones count the numbers whose local time is inside these hours.",
        )}
      </p>
      <div className="calling-hours-fields">
        {ends.map(([end, label]) => (
          <label key={end}>
            <span>{pick(...label)}</span>
            {/* Text, not a time field: a web view's time field may show 12-hour clocks. */}
            <input
              type="text"
              inputMode="numeric"
              placeholder="HH:MM"
              maxLength={5}
              value={draft[end]}
              aria-invalid={error ? true : undefined}
              aria-describedby={error ? errorId : undefined}
              onChange={(event) => edit({ ...draft, [end]: event.target.value })}
            />
          </label>
        ))}
        <button type="button" className="secondary-button" onClick={() => edit({ ...DEFAULT_CALLING_HOURS })}>
          {pick(`恢复默认（${defaultText}）`, `Back to ${defaultText}`)}
        </button>
      </div>
      {error ? (
        <p id={errorId} className="error-text">
          {error}
        </p>
      ) : null}
    </section>
  );
}

// The date of the reference data in use, as the backend gives it: from the table itself, never
// from the update service.
import { DEFAULT_DATABASE_DATE } from "../update/version";

/** The backend's date, or the stand-in where it gives none. */
export function dataDateOr(value: unknown): string {
  return typeof value === "string" && value !== "" ? value : DEFAULT_DATABASE_DATE;
}

/** As shown: "…" until the backend has answered ("" is not known yet). */
export function shownDataDate(date: string): string {
  return date === "" ? "…" : date;
}

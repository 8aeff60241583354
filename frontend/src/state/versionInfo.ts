// The version record before the update service answers, and the block it may demand.
import type { VersionInfo } from "../types";
import { DEFAULT_DATABASE_DATE } from "../update/version";

/** The record the UI works with until the update service answers. */
export const DEFAULT_VERSION_INFO: Readonly<VersionInfo> = {
  latest_version: "v1.0.0",
  minimum_version: "v1.0.0",
  must_update: false,
  download_url: "",
  database_date: DEFAULT_DATABASE_DATE,
};

export function isCoreBlocked(info: VersionInfo): boolean {
  return info.must_update === true;
}

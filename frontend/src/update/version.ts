// The UI's own version and how the manual check compares another with it.
/** The UI's own version, sent to the update service and shown on the settings page. */
export const UI_VERSION = '1.0.3';

/** Date of the reference data for the built-in sample, a table that carries none, or no backend. */
export const DEFAULT_DATABASE_DATE = '2026-07-20';

/** A version text as compared: surrounding white space and one leading "v" or "V" removed. */
export function comparableVersion(version: unknown): string {
  const text = typeof version === 'string' ? version.trim() : version == null ? '' : String(version).trim();
  return text.startsWith('v') || text.startsWith('V') ? text.slice(1) : text;
}

/**
 * Whether the manual check should open the download page. This compares texts,
 * not version orders: any difference from our own version counts, an older one too.
 */
export function shouldOpenDownload(
  info: { download_url?: unknown; must_update?: unknown; latest_version?: unknown },
  ownVersion: string = UI_VERSION,
): boolean {
  const url = typeof info.download_url === 'string' ? info.download_url : '';
  if (url === '') return false;
  if (info.must_update === true) return true;
  return comparableVersion(info.latest_version) !== comparableVersion(ownVersion);
}

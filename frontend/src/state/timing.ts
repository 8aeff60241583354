// The pauses and lifetimes of the UI's two timers.
/** Pause between two shown stages of a flow. */
export const STAGE_STEP_MS = 80;
/** How long a toast stays. */
export const TOAST_LIFE_MS = 3600;

export function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

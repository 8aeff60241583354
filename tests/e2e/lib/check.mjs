// Assertions on what the page shows, polled until they hold or the time is up, so a
// journey waits for the UI rather than for a fixed delay.
import assert from 'node:assert/strict';

export { assert };

export async function eventually(description, fn, timeout = 10000) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      return await fn();
    } catch (e) {
      last = e;
    }
    if (Date.now() > deadline) {
      const err = new Error(`${description}: ${last?.message ?? last}`);
      err.cause = last;
      throw err;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

// The visible text of a locator, white space squeezed.
export async function textOf(locator) {
  return (await locator.innerText()).replace(/\s+/g, ' ').trim();
}

export async function seesText(page, text, timeout) {
  await eventually(`page shows "${text}"`, async () => {
    const n = await page.getByText(text, { exact: false }).filter({ visible: true }).count();
    assert.ok(n > 0, `"${text}" is not visible`);
  }, timeout);
}

export async function doesNotSeeText(page, text) {
  await eventually(`page no longer shows "${text}"`, async () => {
    const n = await page.getByText(text, { exact: false }).filter({ visible: true }).count();
    assert.equal(n, 0, `"${text}" is still visible`);
  });
}

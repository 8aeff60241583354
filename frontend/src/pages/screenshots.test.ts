// Opens the built UI (dist/) in headless Chromium, runs one job against a fake
// desktop bridge and saves a picture of every page in every theme into
// test-artifacts/ for a person to look at. Only 127.0.0.1 is ever contacted:
// every other request is answered or refused inside the browser.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { dirname, extname, join, normalize, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

const frontend = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const dist = join(frontend, "dist");
const artifacts = join(frontend, "test-artifacts");
const CHROMIUM = "/usr/bin/chromium";

const built = existsSync(join(dist, "index.html"));
const hasBrowser = existsSync(CHROMIUM);
if (!built) console.warn("screenshots skipped: frontend/dist is not built (run `npm run build` first)");
else if (!hasBrowser) console.warn(`screenshots skipped: no browser at ${CHROMIUM}`);

const THEMES = [
  { id: "business-blue", primary: "#2563eb", appBg: "rgb(244, 247, 251)" },
  { id: "night-dark", primary: "#38bdf8", appBg: "rgb(12, 20, 36)" },
  { id: "emerald-green", primary: "#059669", appBg: "rgb(241, 247, 243)" },
];
const PAGES = ["new", "results", "export", "logs", "settings"];

const TYPES: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".png": "image/png",
  ".svg": "image/svg+xml",
};

function serveDist(): Promise<Server> {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url ?? "/", "http://127.0.0.1").pathname);
    const file = normalize(join(dist, path === "/" ? "index.html" : path));
    if (!file.startsWith(dist) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream" });
    res.end(readFileSync(file));
  });
  return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

/** The desktop bridge as the shell installs it, answering with a made-up job. */
function fakeBridge() {
  const states = ["CA", "TX", "NY", "FL", "IL", "PA", "OH", "GA", "NC", "MI", "NJ", "VA", "WA", "AZ", "未识别", "无效"];
  const region_stats = states.map((code, i) => {
    const rows = Math.round(180000 / (i + 1.5));
    const unknown = code === "未识别" ? rows : 0;
    const invalid = code === "无效" ? rows : 0;
    return { code, name: code, rows, success: rows - unknown - invalid, unknown, invalid, ratio: 0 };
  });
  const processed = region_stats.reduce((sum, r) => sum + r.rows, 0);
  const cities = ["Los Angeles", "Houston", "New York", "Miami", "Chicago", "Philadelphia", "Columbus", "Atlanta"];
  const carriers = ["Verizon Wireless", "AT&T Mobility", "T-Mobile USA", "Lumen / CenturyLink"];
  const city_stats = states.slice(0, 8).map((region, i) => ({ region, code: `${region}_${cities[i]}`, name: cities[i], rows: 1000 + i }));
  const carrier_stats = states.slice(0, 8).flatMap((region) =>
    carriers.map((name, i) => ({ region, code: `${region}_${name}`, name, rows: 500 + i })),
  );
  const preview = Array.from({ length: 50 }, (_, i) => {
    if (i % 9 === 4) return { raw: `555-01${i}`, standard: "", region: "无效", city: "", carrier: "", status: "无效号码", npa_nxx: "" };
    if (i % 7 === 3) return { raw: `(999) 555-01${i}`, standard: `+1999555010${i % 10}`, region: "未识别", city: "", carrier: "", status: "未识别", npa_nxx: "999-555" };
    const k = i % 8;
    return { raw: `+1 (212) 555-01${i}`, standard: `+121255501${String(i).padStart(2, "0")}`, region: states[k], city: cities[k], carrier: carriers[k % 4], status: "识别成功", npa_nxx: "212-555" };
  });
  const result = {
    summary: { total_rows: processed + 4321, success: processed - 50000, unknown: 30000, invalid: 20000, duplicates_removed: 4321, processed_rows: processed },
    region_stats,
    city_stats,
    carrier_stats,
    preview,
    database_date: "2026-07-20",
    input_path: "/home/analyst/lists/spring-campaign-numbers.csv",
    time_zone_stats: [
      { zone: "America/New_York", rows: 210000, share: 0.4 },
      { zone: "America/Chicago", rows: 120000, share: 0.23 },
      { zone: "America/Los_Angeles", rows: 90000, share: 0.17 },
      { zone: "America/Phoenix", rows: 30000, share: 0.06 },
      { zone: "America/Chicago|America/Indiana/Indianapolis", rows: 20000, share: 0.04 },
      { zone: "", rows: 50000, share: 0.1 },
    ],
    time_zone_region_stats: [
      { region: "NY", code: "NY_America/New_York", name: "America/New_York", rows: 210000 },
      { region: "TX", code: "TX_America/Chicago", name: "America/Chicago", rows: 120000 },
      { region: "CA", code: "CA_America/Los_Angeles", name: "America/Los_Angeles", rows: 90000 },
      { region: "AZ", code: "AZ_America/Phoenix", name: "America/Phoenix", rows: 30000 },
      { region: "IL", code: "IL_America/Chicago|America/Indiana/Indianapolis", name: "America/Chicago|America/Indiana/Indianapolis", rows: 20000 },
      { region: "未识别", code: "未识别_", name: "", rows: 50000 },
    ],
  };
  const localTimes = {
    at: "2026-07-20T14:30:00Z",
    tzdata: "2026f",
    callable_rows: 350000,
    zones: [
      { zone: "America/New_York", local_time: "10:30", callable: true },
      { zone: "America/Chicago", local_time: "09:30", callable: true },
      { zone: "America/Los_Angeles", local_time: "07:30", callable: false },
      { zone: "America/Phoenix", local_time: "07:30", callable: false },
      { zone: "America/Chicago|America/Indiana/Indianapolis", local_time: "09:30|10:30", callable: true },
      { zone: "", local_time: "", callable: false },
    ],
  };
  // A run on a large file: 60 regions, 30,000 city and 5,000 carrier entries.
  const largeResult = () => {
    const codes = Array.from({ length: 60 }, (_, i) => `R${String(i).padStart(2, "0")}`);
    const large_region_stats = codes.map((code) => ({ code, name: code, rows: 1000, success: 1000, unknown: 0, invalid: 0, ratio: 1 / 60 }));
    const large_city_stats = Array.from({ length: 30000 }, (_, i) => {
      const name = `City ${Math.floor(i / 2)}`;
      return { region: codes[i % 60], code: `${codes[i % 60]}_${name}`, name, rows: 2 };
    });
    const large_carrier_stats = Array.from({ length: 5000 }, (_, i) => {
      const name = `Carrier ${i % 700}`;
      return { region: codes[i % 60], code: `${codes[i % 60]}_${name}`, name, rows: 12 };
    });
    return {
      ...result,
      summary: { ...result.summary, total_rows: 60000, processed_rows: 60000 },
      region_stats: large_region_stats,
      city_stats: large_city_stats,
      carrier_stats: large_carrier_stats,
      input_path: "/home/analyst/lists/large.csv",
    };
  };
  const app = {
    SelectInputFile: async () => result.input_path,
    SelectOutputDirectory: async () => "/home/analyst/exports",
    ProcessNumbers: async () => ((window as unknown as { largeRun?: boolean }).largeRun ? largeResult() : result),
    ExportNumbers: async (request: { regions: string[]; format: string }) => ({
      files: request.regions.slice(0, 4).map((code) => `/home/analyst/exports/quorvel_20260720_${code}.${request.format}`),
      rows: 123456,
    }),
    ClearCurrentData: async () => undefined,
    GetDatabaseInfo: async () => ({ database_date: "2026-07-20", entries: 310368, user_table: true, tzdata: "2026f" }),
    GetLocalTimes: async () => localTimes,
    SelectReferenceReport: async (kind: string) =>
      `/home/analyst/Downloads/numbering-administrators/${kind}-report-as-downloaded-2026-12-01.${kind === "nanpa" ? "zip" : "csv"}`,
    UseBundledReferenceData: async () => ({ database_date: "2026-05-10", entries: 310368 }),
    // Held until the test refuses it, so that the busy look can be pictured.
    UpdateReferenceData: () =>
      new Promise((_done, refuse) => {
        (window as unknown as { refuseUpdate: () => void }).refuseUpdate = () =>
          refuse(new Error("CNAC 状态文件的列与已知格式不符，未替换任何数据。"));
      }),
  };
  (window as unknown as { tessaly: unknown }).tessaly = {
    App: app,
    onFileDrop: () => undefined,
    offFileDrop: () => undefined,
    openURL: () => undefined,
  };
}

type Browser = import("playwright-core").BrowserContext;
type Page = import("playwright-core").Page;

// A loaded machine makes browser steps slow; none of these times is judged.
describe.skipIf(!built || !hasBrowser)("the built UI in Chromium", { timeout: 60_000 }, () => {
  let server: Server;
  let profile: string;
  let context: Browser;
  let page: Page;
  const errors: string[] = [];
  const nav = (index: number) => page.locator(".nav-item").nth(index).click();
  const chooseTheme = async (index: number) => {
    await nav(4);
    await page.locator(".theme-card").nth(index).click();
  };

  beforeAll(async () => {
    server = await serveDist();
    const base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/`;
    profile = mkdtempSync(join(tmpdir(), "tessaly-shots-"));
    mkdirSync(artifacts, { recursive: true });
    const { chromium } = await import("playwright-core");
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM,
      headless: true,
      viewport: { width: 1280, height: 820 },
      args: [
        "--no-sandbox",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
      ],
    });
    await context.route("**/*", (route) => {
      const url = new URL(route.request().url());
      if (url.hostname === "127.0.0.1") return route.continue();
      // The start-up update check: answer it here, as a service would.
      if (url.pathname.endsWith("/api/version/check")) {
        return route.fulfill({
          contentType: "application/json",
          body: JSON.stringify({
            ok: true,
            data: { latest_version: "v1.0.3", minimum_version: "v1.0.0", must_update: false, download_url: "", database_date: "2026-07-20" },
          }),
        });
      }
      return route.abort();
    });
    await context.addInitScript(fakeBridge);
    page = context.pages()[0] ?? (await context.newPage());
    page.on("pageerror", (error) => errors.push(error.message));
    await page.goto(base);

    // One job and one export, so the result pages have something to show.
    await page.locator(".drop-zone").click();
    await page.locator(".wizard-card .action-button").click();
    await page.locator(".metric-grid").waitFor();
    await nav(2);
    await page.locator(".export-action-panel .secondary-button").click();
    await page.locator(".export-action-panel select").first().selectOption("separate");
    await page.locator(".export-main-button").click();
    await page.getByText("/home/analyst/exports/quorvel_20260720_CA.txt").first().waitFor();
  }, 120_000);

  afterAll(async () => {
    await context?.close();
    await new Promise<void>((done) => (server ? server.close(() => done()) : done()));
    if (profile) rmSync(profile, { recursive: true, force: true });
  });

  it("saves every page in every theme", async () => {
    for (const [themeIndex, theme] of THEMES.entries()) {
      await chooseTheme(themeIndex);
      const look = await page.evaluate(() => ({
        theme: document.documentElement.dataset.theme,
        primary: getComputedStyle(document.documentElement).getPropertyValue("--primary").trim(),
        ground: getComputedStyle(document.body).backgroundColor,
      }));
      expect(look).toEqual({ theme: theme.id, primary: theme.primary, ground: theme.appBg });

      for (const [pageIndex, pageId] of PAGES.entries()) {
        await nav(pageIndex);
        await page.locator(".page-stack").waitFor();
        const file = join(artifacts, `${pageId}-${theme.id}.png`);
        await page.screenshot({ path: file });
        expect(statSync(file).size).toBeGreaterThan(10_000);
        if (pageId === "results") {
          // The time zones with the backend's local times, in view.
          await page.getByText("350,000 个号码当前处于可拨打时段（当地 08:00–21:00）").waitFor();
          await page.locator(".time-zone-panel").scrollIntoViewIfNeeded();
          await page.screenshot({ path: join(artifacts, `results-time-zones-${theme.id}.png`) });
          await page.locator(".content-frame").evaluate((frame) => frame.scrollTo(0, 0));
        }
        // The long pages once more, scrolled to their end.
        if (pageId === "results" || pageId === "export") {
          await page.locator(".content-frame").evaluate((frame) => frame.scrollTo(0, frame.scrollHeight));
          await page.screenshot({ path: join(artifacts, `${pageId}-${theme.id}-end.png`) });
          await page.locator(".content-frame").evaluate((frame) => frame.scrollTo(0, 0));
        }
      }
    }
    expect(errors).toEqual([]);
    console.info(`screenshots: ${THEMES.length * (PAGES.length + 3)} pictures in ${artifacts}`);
  }, 180_000);

  it("pictures the number data dialog in every theme: chosen, busy, refused; it stays inside the window", async () => {
    for (const theme of THEMES) {
      await chooseTheme(THEMES.indexOf(theme));
      await page.locator(".reference-data-actions .secondary-button").first().click();
      for (const choose of await page.locator(".reference-report-row button").all()) await choose.click();
      const dialog = page.locator(".modal-panel");
      const fits = () => dialog.evaluate((panel) => panel.scrollWidth <= panel.clientWidth && panel.getBoundingClientRect().right <= innerWidth);
      expect(await fits()).toBe(true);
      await page.screenshot({ path: join(artifacts, `settings-update-${theme.id}.png`) });
      await page.locator(".reference-update-actions .primary-button").click();
      // The job's results are on hand, so the warning comes first, over the dialog.
      await page.locator(".modal-panel .danger-primary").click();
      await page.locator(".reference-update-busy").waitFor();
      // The busy line speaks in the theme's own colour.
      expect(await page.locator(".reference-update-busy").evaluate((line) => getComputedStyle(line).color)).toBe(
        await page.evaluate((primary) => {
          const probe = document.createElement("span");
          probe.style.color = primary;
          document.body.append(probe);
          const color = getComputedStyle(probe).color;
          probe.remove();
          return color;
        }, theme.primary),
      );
      await page.screenshot({ path: join(artifacts, `settings-update-busy-${theme.id}.png`) });
      await page.evaluate(() => (window as unknown as { refuseUpdate: () => void }).refuseUpdate());
      await page.locator(".reference-update-body .error-text").waitFor();
      expect(await fits()).toBe(true);
      await page.screenshot({ path: join(artifacts, `settings-update-refused-${theme.id}.png`) });
      await page.locator(".reference-update-actions .secondary-button").click();
    }
    expect(errors).toEqual([]);
  });

  it("keeps the drop zone's hover look blue in every theme, for the shell's mark too", async () => {
    for (const index of THEMES.keys()) {
      await chooseTheme(index);
      await nav(0);
      const looks = await page.evaluate(() => {
        const zone = document.querySelector<HTMLElement>(".drop-zone")!;
        zone.style.transition = "none";
        const read = (cls: string) => {
          zone.classList.add(cls);
          const style = getComputedStyle(zone);
          const look = `${style.backgroundColor} | ${style.boxShadow}`;
          zone.classList.remove(cls);
          return look;
        };
        return [read("is-drag-over"), read("tessaly-drop-target-active")];
      });
      expect(looks).toEqual(Array(2).fill("rgba(37, 99, 235, 0.12) | rgba(37, 99, 235, 0.14) 0px 0px 0px 3px"));
    }
  });

  it("tints the night theme's buttons and stages", async () => {
    await chooseTheme(1);
    await nav(0);
    const look = await page.evaluate(() => {
      const button = getComputedStyle(document.querySelector(".wizard-card .primary-button")!);
      const done = getComputedStyle(document.querySelector(".progress-step.完成")!);
      return [button.color, button.backgroundColor, done.backgroundColor];
    });
    expect(look).toEqual(["rgb(255, 255, 255)", "rgb(56, 189, 248)", "rgb(18, 53, 36)"]);
    await chooseTheme(0);
  });

  it("colours the export page's message lines like the new-process page's, and keeps the empty log row 88 px tall", async () => {
    await chooseTheme(0);
    await nav(2);
    const exportLine = await page.evaluate(() => {
      const line = getComputedStyle(document.querySelector(".export-action-bottom .success-text")!);
      return [line.color, line.fontWeight, line.marginTop, line.marginBottom];
    });
    expect(exportLine).toEqual(["rgb(22, 163, 74)", "700", "0px", "0px"]);
    await nav(0);
    expect(await page.evaluate(() => getComputedStyle(document.querySelector(".wizard-card .success-text")!).color)).toBe(
      "rgb(22, 163, 74)",
    );
    await nav(3);
    await page.locator(".section-heading .danger-button").click();
    await page.locator(".modal-panel .danger-primary").click();
    const row = page.locator("td.empty-cell");
    await row.waitFor();
    expect((await row.boundingBox())?.height).toBe(88);
  });

  it("measures a tick on the export page of a large run (figures printed, not judged)", async () => {
    await page.evaluate(() => ((window as unknown as { largeRun: boolean }).largeRun = true));
    await nav(0);
    await page.locator(".wizard-card .action-button").click();
    await page.getByText("60,000").first().waitFor();
    await nav(2);
    const figures: string[] = [];
    for (const mode of ["merged", "by_city", "by_carrier"]) {
      await page.locator(".export-action-panel select").first().selectOption(mode);
      // From the click to the frame that shows the tick, and to the one after, when the plan is drawn.
      const times = await page.evaluate(async () => {
        const box = document.querySelector<HTMLInputElement>(".export-region-table tbody input")!;
        const frame = () => new Promise((done) => requestAnimationFrame(done));
        const spent: string[] = [];
        for (let i = 0; i < 4; i++) {
          const start = performance.now();
          box.click();
          await frame();
          const ticked = performance.now() - start;
          await frame();
          spent.push(`${ticked.toFixed(0)}+${(performance.now() - start - ticked).toFixed(0)}`);
        }
        return spent;
      });
      figures.push(`${mode} ${times.join(" ")} ms`);
      const cells = await page.locator(".export-summary span").allTextContents();
      expect(cells[0]).toBe("60 个地区");
    }
    console.info(`export page tick, 60 regions / 30,000 cities / 5,000 carriers, click to tick frame + to next frame: ${figures.join("; ")}`);
  });

  it.each([
    { width: 1000, sidebar: "224px", cards: 3, exportColumns: 1 },
    { width: 900, sidebar: "196px", cards: 1, exportColumns: 1 },
    { width: 1280, sidebar: "224px", cards: 5, exportColumns: 2 },
  ])("lays out a window $width px wide", async ({ width, sidebar, cards, exportColumns }) => {
    await page.setViewportSize({ width, height: 820 });
    const columns = (selector: string) =>
      page.evaluate((s) => getComputedStyle(document.querySelector(s)!).gridTemplateColumns.split(" ").length, selector);
    await nav(1);
    expect(await page.evaluate(() => getComputedStyle(document.querySelector(".sidebar")!).width)).toBe(sidebar);
    expect(await columns(".metric-grid.five")).toBe(cards);
    await nav(2);
    expect(await columns(".export-layout")).toBe(exportColumns);
    expect(await columns(".compact-progress")).toBe(3);
    await page.setViewportSize({ width: 1280, height: 820 });
  });
});

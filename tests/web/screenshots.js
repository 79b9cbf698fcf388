"use strict";
// Writes pictures of the page for a person to look at: every view and every
// performance panel in each language, light and dark, at 1280 x 800, the
// overlays, and one narrow window.
// Usage: node tests/web/screenshots.js <folder>
const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness");

// A fuller machine than the test fixtures: apps with several processes, a
// second GPU without dedicated memory and a few samples of history.
function answers() {
  const processes = h.fixture("processes");
  const more = [
    h.proc(5101, "firefox", { cmd: "/usr/lib/firefox/firefox -contentproc -isForBrowser", cpu: 3.5, mem: 310000000, status: "sleeping" }),
    h.proc(5102, "firefox", { cmd: "/usr/lib/firefox/firefox -contentproc -parentBuildID", cpu: 1.25, mem: 190000000 }),
    h.proc(6200, "code", { cpu: 4.75, mem: 640000000, status: "running", read: 65536 }),
    h.proc(6201, "code", { cpu: 0.5, mem: 220000000 }),
    h.proc(812, "sshd", { user: "root", mem: 9000000 }),
    h.proc(900, "Xorg", { user: "root", cpu: 1.5, mem: 90000000, status: "running" }),
  ];
  processes.processes.push(...more);
  const gpus = h.fixture("gpus");
  gpus.gpus.push({ ded_total: 0, ded_used: 0, driver: "31.0.101.4502", driver_date: "2023-06-14", engines: { "3D": 12, Copy: 1, VideoDecode: 0, VideoProcessing: 3, Compute: 0 },
    id: "luid0x0000d3a1", location: "PCI bus 0, device 2, function 0", name: "Intel(R) UHD Graphics 770", shared_total: 8589934592, shared_used: 402653184, temp: null, util: 12, vendor: "windows" });
  let n = 0;
  const snapshot = h.fixture("snapshot");
  const wave = (base, span) => base + span * Math.abs(Math.sin(n / 5));
  return {
    sysmon_processes: processes,
    sysmon_gpus: () => gpus,
    sysmon_snapshot: () => {
      n++;
      return {
        ...snapshot,
        cpu: { ...snapshot.cpu, usage: wave(10, 40), cores: snapshot.cpu.cores.map((c, i) => ({ ...c, usage: wave(5 + i * 10, 30) })) },
        networks: snapshot.networks.map((x) => ({ ...x, rx_per_s: wave(20000, 90000), tx_per_s: wave(4000, 20000) })),
        temps: snapshot.temps.map((x) => ({ ...x, c: wave(x.c, 8) })),
      };
    },
  };
}

async function shoot(browser, folder, name, options, act) {
  const opened = options.native === false ? h.open : h.ready;
  const s = await opened(browser, { answers: answers(), ...options, storage: { speed: "paused", ...options.storage } });
  if (options.native !== false) {
    for (let i = 0; i < 24; i++) {
      await s.page.clock.runFor(1000);
      await h.sample(s);
    }
  }
  if (act) await act(s);
  await h.settle(s.page);
  await s.page.evaluate(() => document.fonts.ready);
  await s.page.screenshot({ path: path.join(folder, name + ".png") });
  await s.context.close();
}

const go = (page, more) => async (s) => {
  await s.page.evaluate((p) => window.__sysmon.go(p), page);
  if (more) await more(s);
};
const VIEWS = {
  processes: go("processes", async (s) => {
    await s.page.click('[data-key="g:a:firefox"] .chev');
    await s.page.click('[data-key="g:a:code"] td:nth-child(3)');
  }),
  details: go("details"),
  users: go("users", (s) => s.page.click('[data-key="u:sara"] .chev')),
  history: go("history"),
  services: go("services", (s) => h.until(async () => (await h.rows(s.page, "tServices")).length > 1, "the services")),
  startup: go("startup", (s) => h.until(async () => (await h.rows(s.page, "tStartup")).length > 1, "the start-up list")),
  settings: go("settings"),
};
const PANELS = ["cpu", "cpu-cores", "mem", "disk", "net:eth0", "gpu:nv0", "gpu:luid0x0000d3a1", "temp"];
const panel = (id) => go("performance", async (s) => {
  const tile = id === "cpu-cores" ? "cpu" : id;
  await s.page.click(`#perfList [data-perf="${tile}"]`);
  if (id === "cpu-cores") await s.page.click("#perCoreToggle");
});

(async () => {
  const folder = path.resolve(process.argv[2] ?? path.join(__dirname, "..", "..", "build", "screenshots"));
  fs.mkdirSync(folder, { recursive: true });
  const browser = await h.launch();
  try {
    for (const lang of ["fa", "en", "de"]) {
      for (const colorScheme of ["light", "dark"]) {
        const options = { colorScheme, storage: { lang } };
        for (const [name, act] of Object.entries(VIEWS)) await shoot(browser, folder, `${name}-${lang}-${colorScheme}`, options, act);
        for (const id of PANELS) await shoot(browser, folder, `performance-${id.replace(/[:]/g, "-")}-${lang}-${colorScheme}`, options, panel(id));
      }
      await shoot(browser, folder, `menu-${lang}`, { storage: { lang } }, (s) => s.page.click('[data-key="g:a:code"] td:nth-child(3)', { button: "right" }));
      await shoot(browser, folder, `properties-${lang}`, { storage: { lang } }, (s) => s.page.dblclick('[data-key="g:a:tolvi-system-monitor"] td:nth-child(3)'));
      await shoot(browser, folder, `end-${lang}`, { storage: { lang } }, async (s) => {
        await s.page.click('[data-key="g:a:firefox"] td:nth-child(3)');
        await s.page.click('[data-cmd="endTask"]');
      });
      await shoot(browser, folder, `run-${lang}`, { storage: { lang } }, async (s) => {
        await s.page.keyboard.press("Control+n");
        await s.page.clock.runFor(30);
      });
    }
    await shoot(browser, folder, "settings-fa-narrow", { viewport: { width: 800, height: 600 }, storage: { lang: "fa" } }, go("settings"));
    await shoot(browser, folder, "performance-fa-narrow", { viewport: { width: 800, height: 600 }, storage: { lang: "fa" } }, panel("cpu"));
    await shoot(browser, folder, "landing", { native: false, storage: {} });
  } finally {
    await browser.close();
  }
  console.log("screenshots in " + folder);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

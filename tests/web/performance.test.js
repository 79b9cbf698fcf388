"use strict";
// The Performance page: tiles, chart scales, the drawing and its direction, the
// detail areas and what they keep between renders.
const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

let browser;
before(async () => { browser = await h.launch(); });
after(() => browser.close());

const open = (more = {}) => h.ready(browser, { ...more, storage: { speed: "paused", page: "performance", ...more.storage } });
const tiles = (s) => s.page.evaluate(() => [...document.querySelectorAll("#perfList .tile")].map((b) => b.dataset.perf + (b.classList.contains("on") ? " on" : "")));
const select = (s, id) => s.page.click(`#perfList [data-perf="${id}"]`);
const body = (s) => s.page.evaluate(() => [...document.querySelectorAll("#perfMain .fig, #perfMain dt, #perfMain .vol .cline, #perfMain .cline")]
  .map((n) => (n.tagName === "DT" ? n.textContent + "=" + n.nextElementSibling.textContent : n.textContent)));
const net = (name, total, more = {}) => ({ name, rx_per_s: 1, rx_total: total, tx_per_s: 1, tx_total: 0, virtual: false, ...more });

describe("scales and tiles", () => {
  it("rounds chart maximums up to 1, 2 or 5 times a power of ten", async () => {
    const s = await open();
    const seen = await s.page.evaluate(() => [3, 15, 70, 1200, 1, 1000, 0.3, 0, -5].map(window.__sysmon.niceMax));
    assert.deepEqual(seen, [5, 20, 100, 2000, 1, 1000, 0.5, 1024, 1024]);
    await s.context.close();
  });

  it("gives tiles to the eight busiest real interfaces, GPUs and temperatures when there are some", async () => {
    const snapshot = h.fixture("snapshot");
    snapshot.networks = [
      net("lo", 9e12), net("docker0", 9e12), net("veth12ab", 9e12), net("Loopback Pseudo-Interface 1", 9e12), net("BR-1234", 9e12),
      net("tailscale0", 9e12, { virtual: true }), ...Array.from({ length: 12 }, (_, i) => net("eth" + i, i * 1000)),
    ];
    const s = await open({ answers: { sysmon_snapshot: snapshot } });
    assert.deepEqual(await tiles(s), ["cpu on", "mem", "disk", ...[11, 10, 9, 8, 7, 6, 5, 4].map((i) => "net:eth" + i), "gpu:nv0", "temp"]);
    await s.context.close();

    const bare = { ...h.fixture("snapshot"), temps: [] };
    const plain = await open({ answers: { sysmon_snapshot: bare, sysmon_gpus: { gpus: [], procs: {} } }, storage: { perfSel: "gpu:nv0" } });
    assert.deepEqual(await tiles(plain), ["cpu on", "mem", "disk", "net:eth0"]);
    assert.equal(await plain.page.evaluate(() => localStorage.getItem("tl.sysmon.perfSel")), '"gpu:nv0"');
    await plain.context.close();
  });

  it("keeps the tile buttons across renders and builds them again for another language", async () => {
    const s = await open();
    await s.page.evaluate(() => { window.firstTile = document.querySelector("#perfList .tile"); });
    await h.sample(s);
    await select(s, "mem");
    assert.deepEqual(await s.page.evaluate(() => [window.firstTile === document.querySelector("#perfList .tile"), window.firstTile.isConnected]), [true, true]);
    assert.equal(await s.page.evaluate(() => localStorage.getItem("tl.sysmon.perfSel")), '"mem"');
    await s.page.evaluate(() => window.__sysmon.go("settings"));
    await s.page.selectOption("#setLang", "de");
    await s.page.evaluate(() => window.__sysmon.go("performance"));
    assert.deepEqual(await s.page.evaluate(() => [window.firstTile.isConnected, document.querySelector("#perfList .tile.on .tname").textContent]), [false, "Arbeitsspeicher"]);
    await s.context.close();
  });
});

describe("drawing", () => {
  // The newest value is drawn at the end edge: the right in English, the left in Persian.
  it("draws the newest value at the end edge of the reading direction", async () => {
    const snapshot = h.fixture("snapshot");
    for (const [lang, newest] of [["en", "right"], ["fa", "left"]]) {
      const s = await open({ storage: { lang }, answers: { sysmon_snapshot: (_a, n) => ({ ...snapshot, cpu: { ...snapshot.cpu, usage: n < 2 ? 0 : 100 } }) } });
      await s.page.clock.runFor(100);
      await h.sample(s);
      const edges = await s.page.evaluate(() => {
        const canvas = document.querySelector('#perfList [data-perf="cpu"] canvas');
        const g = canvas.getContext("2d");
        const top = (x) => [...g.getImageData(x, 0, 1, 6).data].some((v, i) => i % 4 === 3 && v > 0);
        return { left: top(0), right: top(canvas.width - 1), width: canvas.width };
      });
      assert.deepEqual(edges, { left: newest === "left", right: newest === "right", width: 78 }, lang);
      await s.context.close();
    }
  });

  it("scales an idle disk chart to one byte per second", async () => {
    const quiet = { ...h.fixture("processes") };
    quiet.processes = quiet.processes.map((p) => ({ ...p, read: 0, written: 0 }));
    const s = await open({ answers: { sysmon_processes: quiet }, storage: { perfSel: "disk" } });
    assert.deepEqual(await s.page.evaluate(() => [...document.querySelectorAll("#perfMain .cline")].slice(0, 2).map((n) => n.textContent)),
      ["Read and write1 B/s", "60 seconds0"]);
    await s.context.close();
  });
});

describe("detail areas", () => {
  it("lists the CPU facts with the load only when it is known and not idle", async () => {
    const snapshot = h.fixture("snapshot");
    for (const [load, line] of [[[0.52, 0.61, 0.7], ["Load average (1, 5, 15 min)=0.52  0.61  0.70"]], [[0, 0, 0], []], [undefined, []], [[0, 0.01, 0], ["Load average (1, 5, 15 min)=0.00  0.01  0.00"]]]) {
      const s = await open({ answers: { sysmon_snapshot: { ...snapshot, load } } });
      const facts = (await body(s)).filter((f) => f.includes("="));
      const boot = await s.page.evaluate(() => window.__sysmon.when(1767150000));
      assert.deepEqual(facts, ["Cores=2", "Logical processors=4", ...line, "Operating system=Debian GNU/Linux 12 (bookworm)", "Kernel=6.1.0-28-amd64",
        "Computer name=desk", "Architecture=x86_64", "Started at=" + boot], JSON.stringify(load));
      await s.context.close();
    }
  });

  it("switches the CPU chart to one per logical processor and keeps the choice", async () => {
    const s = await open();
    await s.page.click("#perCoreToggle");
    assert.deepEqual(await s.page.evaluate(() => [document.querySelectorAll("#perfMain canvas.core").length, document.getElementById("perCoreToggle").textContent,
      localStorage.getItem("tl.sysmon.perCore")]), [4, "Overall utilization", "true"]);
    await s.context.close();
  });

  it("shows volumes without system mounts and sensors hottest first against their critical value or 100", async () => {
    const snapshot = h.fixture("snapshot");
    snapshot.disks.push({ free: 0, fs: "squashfs", kind: "", mount: "/snap/core/1", name: "", removable: false, total: 100 },
      { free: 50, fs: "vfat", kind: "", mount: "/media/stick", name: "", removable: true, total: 200 });
    snapshot.temps = [{ c: 48, critical: 96, label: "cpu" }, { c: 120, critical: null, label: "hot" }, { c: 61.5, critical: null, label: "nvme" }];
    const s = await open({ answers: { sysmon_snapshot: snapshot }, storage: { perfSel: "disk" } });
    const volumes = () => s.page.evaluate(() => [...document.querySelectorAll("#perfMain .vol")].map((v) => [v.querySelector(".cline").textContent, v.querySelector(".fill").getAttribute("style")]));
    assert.deepEqual(await volumes(), [["/ · ext4Free 112 GB / 238 GB", "width:53.1%"], ["/media/stick · vfat · RemovableFree 50 B / 200 B", "width:75.0%"]]);
    await select(s, "temp");
    assert.deepEqual(await volumes(), [["hot120°", "width:100.0%"], ["nvme62°", "width:61.5%"], ["cpu48° · Critical 96°", "width:50.0%"]]);
    await s.context.close();
  });

  it("charts the first four GPU engines in order, labels unknown ones by name and measures shared memory without dedicated", async () => {
    const gpu = { ded_total: 0, ded_used: 0, driver: null, driver_date: "2024-03-20", engines: { Cuda: 1, VideoEncode: 2, Compute: 3, "3D": 4, VideoDecode: 5, Copy: 6 },
      id: "luid1", location: null, name: "Example GPU", shared_total: 8 * 1073741824, shared_used: 1073741824, temp: null, util: 4, vendor: "windows" };
    const s = await open({ answers: { sysmon_gpus: { gpus: [gpu], procs: {} } }, storage: { perfSel: "gpu:luid1" }, timezoneId: "America/Los_Angeles" });
    await h.sample(s);
    const seen = await s.page.evaluate(() => [...document.querySelectorAll("#perfMain .engines .cline, #perfMain .engines + .cline")].map((n) => n.textContent));
    assert.deepEqual(seen, ["3D100%", "Copy100%", "Video decode100%", "Video encode100%", "Shared GPU memory8.0 GB"]);
    const date = await s.page.evaluate(() => window.__sysmon.when(new Date(2024, 2, 20).getTime() / 1000));
    assert.ok(date.startsWith("20/03/2024"), date);
    assert.deepEqual((await body(s)).filter((f) => f.includes("=")), ["Driver version=N/A", "Driver date=" + date, "Physical location=N/A"]);
    await s.page.evaluate(() => window.__sysmon.st.gpus[0].engines = { Cuda: 1 });
    const cuda = await s.page.evaluate(() => {
      window.__sysmon.st.perfSel = "cpu";
      window.__sysmon.render();
      window.__sysmon.st.perfSel = "gpu:luid1";
      window.__sysmon.render();
      return document.querySelector("#perfMain .engines .cline").textContent;
    });
    assert.equal(cuda, "Cuda100%");
    await s.context.close();
  });
});

describe("direction", () => {
  // Kernel versions, host names, mount points and PCI addresses are left-to-right
  // text; in Persian they keep their own order, isolated from the page's.
  it("isolates left-to-right facts in Persian", async () => {
    const snapshot = h.fixture("snapshot");
    snapshot.os = { ...snapshot.os, kernel: "7.3.0-fc-v793", host: "desk-01" };
    const gpu = { driver: "550.54.14", driver_date: null, engines: {}, id: "nv0", location: "PCI bus 1, device 0, function 0",
      name: "GPU", shared_total: 0, shared_used: 0, ded_total: 0, ded_used: 0, temp: null, util: 1, vendor: "nvidia" };
    const s = await open({ storage: { lang: "fa" }, answers: { sysmon_snapshot: snapshot, sysmon_gpus: { gpus: [gpu], procs: {} } } });
    await h.sample(s);
    const direction = (selector) => s.page.evaluate((sel) => [...document.querySelectorAll(sel)].map((n) => {
      const style = getComputedStyle(n);
      return [n.textContent, style.direction, style.unicodeBidi];
    }), selector);
    const cpuFacts = await direction("#perfMain dl.facts dd");
    for (const text of ["7.3.0-fc-v793", "desk-01", "x86_64"]) {
      assert.deepEqual(cpuFacts.find(([t]) => t === text), [text, "ltr", "isolate"], text);
    }
    await select(s, "disk");
    const mounts = await direction("#perfMain .vol .cline > span:first-child > span");
    assert.ok(mounts.length > 0);
    for (const mount of mounts) assert.deepEqual(mount.slice(1), ["ltr", "isolate"], mount[0]);
    await select(s, "gpu:nv0");
    const gpuFacts = await direction("#perfMain dl.facts dd");
    assert.deepEqual(gpuFacts.find(([t]) => t === "550.54.14"), ["550.54.14", "ltr", "isolate"]);
    assert.deepEqual(gpuFacts.find(([t]) => t.startsWith("PCI")).slice(1), ["ltr", "isolate"]);
    await s.context.close();
  });
});

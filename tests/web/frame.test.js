"use strict";
// The page frame: landing card, start, readiness, the sampling loop and its timer,
// failures, dialog, notice and keyboard.
const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

let browser;
before(async () => { browser = await h.launch(); });
after(() => browser.close());

const st = (page, fn) => page.evaluate(`(() => { const st = window.__sysmon.st; return (${fn})(st); })()`);
const idle = h.idle;
const gaps = (calls) => calls.slice(1).map((c, i) => Math.round(c.at - calls[i].at));

describe("start", () => {
  it("shows only the landing card in a plain browser", async () => {
    const s = await h.open(browser, { native: false });
    const seen = await s.page.evaluate(() => ({
      cls: document.documentElement.className,
      landing: getComputedStyle(document.getElementById("landing")).display,
      app: getComputedStyle(document.getElementById("app")).display,
      overflow: getComputedStyle(document.body).overflow,
      script: typeof window.__sysmon,
    }));
    assert.deepEqual(seen, { cls: "web", landing: "block", app: "none", overflow: "visible", script: "undefined" });
    await s.context.close();
  });

  it("says it is ready once the first sample is handled, then samples again 400 ms later", async () => {
    const s = await h.open(browser, { setup: (b) => b.hold("sysmon_snapshot") });
    await h.calls(s.bridge, "sysmon_processes", 1);
    await h.settle(s.page);
    assert.equal(s.bridge.calls("tolvi_app_ready").length, 0);
    assert.equal(await s.page.evaluate(() => document.documentElement.className), "native");

    s.bridge.answer("sysmon_snapshot", h.fixture("snapshot"));
    s.bridge.release("sysmon_snapshot", h.fixture("snapshot"));
    await h.calls(s.bridge, "tolvi_app_ready", 1);
    await h.settle(s.page);
    const count = () => s.bridge.calls("sysmon_snapshot").length;
    const before = count();
    await s.page.clock.runFor(399);
    await h.settle(s.page);
    assert.equal(count(), before);
    await s.page.clock.runFor(1);
    await h.calls(s.bridge, "sysmon_snapshot", before + 1);
    assert.deepEqual(s.errors, []);
    await s.context.close();
  });

  it("sends ontop at start when the option is on and ignores a failing answer", async () => {
    const s = await h.ready(browser, { storage: { opt: { onTop: true } } });
    assert.deepEqual(s.bridge.calls("tolvi_window_ctl").map((c) => c.args), [{ op: "ontop" }]);
    await s.context.close();
  });

  it("shows a notice when the readiness call is refused", async () => {
    const s = await h.open(browser, { setup: (b) => b.fail("tolvi_app_ready", "ready: not the application's own page") });
    await h.calls(s.bridge, "tolvi_app_ready", 1);
    await h.settle(s.page);
    assert.equal(await s.page.locator("#toast").textContent(), "ready: ready: not the application's own page");
    await s.context.close();
  });
});

describe("sampling", () => {
  it("takes the first interval as 1 s and never less than 0.05 s", async () => {
    const s = await h.open(browser, { storage: { speed: "paused" } });
    await h.calls(s.bridge, "tolvi_app_ready", 1);
    const first = await st(s.page, (st) => ({ dt: st.dt, rates: st.procs.map((p) => [p.rdps, p.wrps]), disk: st.diskRate }));
    const recorded = h.fixture("processes").processes;
    assert.equal(first.dt, 1);
    assert.deepEqual(first.rates, recorded.map((p) => [p.read, p.written]));
    assert.deepEqual(first.disk, { r: recorded.reduce((a, p) => a + p.read, 0), w: recorded.reduce((a, p) => a + p.written, 0) });

    await s.page.clock.runFor(400);
    await h.calls(s.bridge, "sysmon_snapshot", 2);
    await idle(s.page);
    await s.page.clock.runFor(10);
    await s.page.keyboard.press("F5");
    await h.calls(s.bridge, "sysmon_snapshot", 3);
    await idle(s.page);
    const third = await st(s.page, (st) => ({ dt: st.dt, firefox: st.procs.find((p) => p.pid === 5100).rdps }));
    assert.deepEqual(third, { dt: 0.05, firefox: 1048576 / 0.05 });
    await s.context.close();
  });

  it("samples at the stored speed", async () => {
    for (const [speed, period] of [["high", 500], ["normal", 1000], ["low", 4000]]) {
      const s = await h.ready(browser, { storage: { speed } });
      for (let i = 0; i < 3; i++) {
        await s.page.clock.runFor(period);
        await h.calls(s.bridge, "sysmon_snapshot", i + 3);
        await idle(s.page);
      }
      const timed = s.bridge.calls("sysmon_snapshot").slice(-3);
      assert.deepEqual(gaps(timed), [period, period], speed);
      await s.context.close();
    }
  });

  it("takes no timer samples while paused; F5 samples and Resume restores the speed before", async () => {
    for (const [before, period] of [[undefined, 1000], ["low", 4000]]) {
      const storage = before ? { speed: "paused", speedBefore: before } : { speed: "paused" };
      const s = await h.ready(browser, { storage });
      await s.page.clock.runFor(10000);
      await h.settle(s.page);
      assert.equal(s.bridge.calls("sysmon_snapshot").length, 2);
      await s.page.keyboard.press("F5");
      await h.calls(s.bridge, "sysmon_snapshot", 3);
      await idle(s.page);

      await s.page.click('[data-cmd="pause"]');
      assert.equal(await s.page.locator('[data-cmd="pause"]').textContent(), "Pause");
      assert.equal(await s.page.evaluate(() => localStorage.getItem("tl.sysmon.speed")), JSON.stringify(before ?? "normal"));
      await s.page.clock.runFor(period);
      await h.calls(s.bridge, "sysmon_snapshot", 4);
      await s.context.close();
    }
  });

  it("keeps one sample in flight whatever asks for another", async () => {
    const s = await h.ready(browser);
    s.bridge.hold("sysmon_snapshot");
    await s.page.clock.runFor(1000);
    await h.calls(s.bridge, "sysmon_snapshot", 3);
    await s.page.clock.runFor(5000);
    await s.page.keyboard.press("F5");
    await s.page.keyboard.press("Control+r");
    await s.page.evaluate(() => document.dispatchEvent(new Event("visibilitychange")));
    await h.settle(s.page);
    assert.equal(s.bridge.calls("sysmon_snapshot").length, 3);
    assert.equal(s.bridge.calls("sysmon_processes").length, 3);
    s.bridge.release("sysmon_snapshot", h.fixture("snapshot"));
    await idle(s.page);
    assert.equal(await s.page.evaluate(() => location.pathname), "/index.html");
    assert.deepEqual(s.errors, []);
    await s.context.close();
  });

  it("skips samples while hidden and takes one at once when visible again", async () => {
    const s = await h.ready(browser);
    await s.page.evaluate(() => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => "hidden" });
    });
    await s.page.clock.runFor(5000);
    await h.settle(s.page);
    assert.equal(s.bridge.calls("sysmon_snapshot").length, 2);
    await s.page.evaluate(() => {
      delete document.hidden;
      delete document.visibilityState;
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await h.calls(s.bridge, "sysmon_snapshot", 3);
    await s.context.close();
  });

  it("shows a failed sample as a notice and keeps the last values", async () => {
    const s = await h.ready(browser, { storage: { speed: "paused" } });
    const kept = () => st(s.page, (st) => ({ dt: st.dt, lastAt: st.lastAt, cpu: st.snap.cpu.usage, hist: st.hist.cpu.length }));
    const before = await kept();
    for (const failure of ["busy", "system monitor commands are only available in the System Monitor app"]) {
      s.bridge.fail("sysmon_snapshot", failure);
      await s.page.clock.runFor(50);
      await s.page.keyboard.press("F5");
      await h.until(async () => (await s.page.locator("#toast").textContent()) === failure, "the notice");
      await idle(s.page);
      assert.deepEqual(await kept(), before);
    }
    await s.page.clock.runFor(3799);
    assert.equal(await s.page.locator("#toast").isVisible(), true);
    await s.page.clock.runFor(1);
    assert.equal(await s.page.locator("#toast").isVisible(), false);

    s.bridge.answer("sysmon_snapshot", h.fixture("snapshot"));
    await s.page.keyboard.press("F5");
    await h.until(async () => (await kept()).hist === before.hist + 1, "a sample after the failure");
    await s.context.close();
  });

  it("sends every call of a sample in one turn and keeps the GPU and window answers only of a sample that succeeds", async () => {
    const s = await h.ready(browser, { storage: { speed: "paused" } });
    const kept = () => st(s.page, (st) => ({ util: st.hist.gpu.get("nv0").util.length, apps: [...st.appPids], cpu: st.hist.cpu.length }));
    await s.page.clock.runFor(5001);
    const sent = s.bridge.log.length;
    s.bridge.hold("sysmon_processes");
    await s.page.keyboard.press("F5");
    await h.until(() => s.bridge.log.length >= sent + 4, "the calls of one sample");
    assert.deepEqual(s.bridge.log.slice(sent).map((c) => c.cmd), ["sysmon_snapshot", "sysmon_processes", "sysmon_gpus", "sysmon_app_windows"]);
    await h.settle(s.page);
    const before = await kept();
    s.bridge.release("sysmon_processes", h.fixture("processes"));
    await idle(s.page);
    await h.settle(s.page);
    assert.deepEqual(await kept(), { util: before.util + 1, apps: [5100], cpu: before.cpu + 1 });

    s.bridge.answer("sysmon_gpus", { gpus: [], procs: {} });
    s.bridge.answer("sysmon_app_windows", { pids: [] });
    s.bridge.fail("sysmon_processes", "busy");
    await s.page.clock.runFor(5001);
    const again = s.bridge.log.length;
    await s.page.keyboard.press("F5");
    await h.until(async () => (await s.page.locator("#toast").textContent()) === "busy", "the notice");
    await idle(s.page);
    await h.settle(s.page);
    assert.deepEqual(s.bridge.log.slice(again).map((c) => c.cmd), ["sysmon_snapshot", "sysmon_processes", "sysmon_gpus", "sysmon_app_windows"]);
    assert.deepEqual(await kept(), { util: before.util + 1, apps: [5100], cpu: before.cpu + 1 });
    assert.deepEqual(await st(s.page, (st) => st.gpus.length), 1);
    await s.context.close();
  });

  it("asks for the window list at most every 5 s and keeps the GPU figures", async () => {
    const s = await h.ready(browser, { storage: { speed: "paused" } });
    const asked = () => s.bridge.calls("sysmon_app_windows").map((c) => c.wall - h.START);
    assert.deepEqual(asked(), [1000]);
    await s.page.clock.runFor(4600);
    await h.sample(s);
    assert.deepEqual(asked(), [1000]);
    await s.page.clock.runFor(1);
    await h.sample(s);
    assert.deepEqual(asked(), [1000, 6001]);
    await h.settle(s.page);
    const seen = await st(s.page, (st) => ({
      apps: [...st.appPids], gpu: [...st.gpuProcs], util: st.hist.gpu.get("nv0").util.length, eng: [...st.hist.gpu.get("nv0").eng.keys()],
    }));
    assert.deepEqual(seen, { apps: [5100], gpu: [["5100", 4]], util: s.bridge.calls("sysmon_gpus").length, eng: ["3D", "VideoDecode", "VideoEncode"] });
    await s.context.close();
  });

  it("keeps 60 values per series and counts a missing CPU figure as 0", async () => {
    const snapshot = h.fixture("snapshot");
    const s = await h.ready(browser, {
      storage: { speed: "paused" },
      answers: { sysmon_snapshot: (_args, n) => ({ ...snapshot, cpu: { ...snapshot.cpu, usage: n === 0 ? null : n } }) },
    });
    for (let n = 3; n <= 65; n++) {
      await s.page.clock.runFor(100);
      await h.sample(s);
    }
    const hist = await st(s.page, (st) => ({ cpu: st.hist.cpu, core: st.hist.cores[3].length, net: st.hist.net.get("eth0").rx.length }));
    assert.deepEqual(hist.cpu, Array.from({ length: 60 }, (_, i) => i + 5));
    assert.deepEqual([hist.core, hist.net], [60, 60]);

    const first = await h.ready(browser, { answers: { sysmon_snapshot: { ...snapshot, cpu: { ...snapshot.cpu, usage: null } } } });
    assert.deepEqual(await st(first.page, (st) => [st.hist.cpu, st.hist.mem, st.hist.temp]), [[0, 0], [25, 25], [61.5, 61.5]]);
    await first.context.close();
    await s.context.close();
  });

  it("stores the app history with the first sample and then at most every 30 s", async () => {
    const s = await h.ready(browser, { storage: { speed: "paused" } });
    const saved = async () => JSON.parse(await s.page.evaluate(() => localStorage.getItem("tl.sysmon.usage")));
    const first = await saved();
    assert.equal(first.since, Math.floor((h.START + 1000) / 1000));
    assert.deepEqual(first.apps.firefox, { cpu: 0.25, read: 1048576, write: 524288 });
    for (const wait of [10000, 10000, 9599]) {
      await s.page.clock.runFor(wait);
      await h.sample(s);
      assert.deepEqual(await saved(), first);
    }
    await s.page.clock.runFor(2);
    await h.sample(s);
    assert.ok((await saved()).apps.firefox.cpu > first.apps.firefox.cpu);
    await s.context.close();
  });
});

describe("dialog, notice and keys", () => {
  it("focuses the primary button, closes before the action and closes on the backdrop without one", async () => {
    const s = await h.ready(browser);
    await s.page.evaluate(() => {
      window.ran = [];
      const { dialog, el } = window.__sysmon;
      dialog(el("h2", { text: "Question" }), [
        { text: "No" },
        { text: "Yes", primary: true, action: () => window.ran.push(document.getElementById("scrim").hidden) },
      ]);
    });
    assert.equal(await s.page.evaluate(() => document.activeElement.textContent), "Yes");
    await s.page.keyboard.press("Enter");
    assert.deepEqual(await s.page.evaluate(() => window.ran), [true]);

    await s.page.evaluate(() => window.__sysmon.dialog("x", [{ text: "Go", action: () => window.ran.push("go") }], true));
    assert.equal(await s.page.locator("#dlg").getAttribute("class"), "dialog wide");
    await s.page.mouse.click(5, 5);
    assert.equal(await s.page.locator("#scrim").isHidden(), true);
    await s.page.evaluate(() => window.__sysmon.dialog("x", [{ text: "Go", action: () => window.ran.push("go") }]));
    await s.page.keyboard.press("Escape");
    assert.deepEqual(await s.page.evaluate(() => [window.ran, document.getElementById("scrim").hidden]), [[true], true]);
    await s.context.close();
  });

  it("keeps the rail's icons-only state and follows the theme choice", async () => {
    const s = await h.ready(browser, { storage: { mini: true, theme: "light" }, colorScheme: "dark" });
    const look = () => s.page.evaluate(() => [document.getElementById("rail").className, document.documentElement.getAttribute("data-theme"),
      getComputedStyle(document.body).backgroundColor]);
    assert.deepEqual(await look(), ["mini", "light", "rgb(243, 243, 243)"]);
    await s.page.click("#railToggle");
    await s.page.evaluate(() => window.__sysmon.go("settings"));
    await s.page.selectOption("#setTheme", "system");
    assert.deepEqual(await look(), ["", null, "rgb(31, 31, 31)"]);
    assert.equal(await s.page.evaluate(() => localStorage.getItem("tl.sysmon.mini")), "false");
    await s.context.close();
  });

  it("moves between pages with Ctrl+Tab, settings last, and clears the search with Escape", async () => {
    const s = await h.ready(browser);
    const page = () => s.page.evaluate(() => [window.__sysmon.st.page, document.querySelector("section.on").id, document.getElementById("pageTitle").textContent]);
    await s.page.keyboard.press("Control+Shift+Tab");
    assert.deepEqual(await page(), ["settings", "pg-settings", "Settings"]);
    await s.page.keyboard.press("Control+Tab");
    await s.page.keyboard.press("Control+Tab");
    assert.deepEqual(await page(), ["performance", "pg-performance", "Performance"]);
    assert.equal(await s.page.evaluate(() => localStorage.getItem("tl.sysmon.page")), '"performance"');

    await s.page.keyboard.press("Control+f");
    await s.page.keyboard.type("  fire ");
    await s.page.clock.runFor(119);
    assert.equal(await st(s.page, (st) => st.q), "");
    await s.page.clock.runFor(1);
    assert.equal(await st(s.page, (st) => st.q), "fire");
    await s.page.keyboard.press("Escape");
    assert.deepEqual(await s.page.evaluate(() => [window.__sysmon.st.q, document.getElementById("q").value]), ["", ""]);
    await s.context.close();
  });
});

"use strict";
// Names from the machine are chosen by any local program: they must neither
// change the page's objects nor become markup.
const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

let browser;
before(async () => { browser = await h.launch(); });
after(() => browser.close());

const MARKUP = '<img src=x onerror="window.__pwned=1">';
const NAMES = ["__proto__", "constructor", "hasOwnProperty", MARKUP];

function hostileAnswers() {
  const snapshot = h.fixture("snapshot");
  snapshot.networks = NAMES.map((name) => ({ name, rx_per_s: 10, rx_total: 1, tx_per_s: 20, tx_total: 2, virtual: false }));
  snapshot.disks[0].name = MARKUP;
  const processes = NAMES.map((name, i) => ({
    cmd: MARKUP, cpu: 50, exe: null, mem: 1, name, pid: 900 + i, ppid: 1, read: 100, run: 1, start: 1, status: "running", user: name, vmem: 1, written: 200,
  }));
  const gpus = JSON.parse(`{"gpus":[{"ded_total":0,"ded_used":0,"driver":"x","engines":{"__proto__":5,"constructor":6},"id":"__proto__","location":"x","name":"${MARKUP.replace(/"/g, '\\"')}","shared_used":7,"temp":null,"util":1,"vendor":"windows"}],"procs":{"__proto__":9}}`);
  return {
    sysmon_snapshot: snapshot,
    sysmon_processes: { processes, self: 900 },
    sysmon_gpus: gpus,
    sysmon_app_windows: { pids: [900] },
  };
}

describe("hostile names", () => {
  it("keeps machine-named entries in maps of their own and Object.prototype clean", async () => {
    const s = await h.ready(browser, { answers: hostileAnswers(), storage: { speed: "paused" } });
    const seen = await s.page.evaluate((names) => {
      const { st } = window.__sysmon;
      const gpu = st.hist.gpu.get("__proto__");
      return {
        proto: Object.getOwnPropertyNames(Object.prototype).sort(),
        plain: [({}).cpu, ({}).rx, typeof ({}).constructor],
        me: st.me,
        apps: names.map((n) => st.usage.apps.get(n).cpu),
        net: names.map((n) => st.hist.net.get(n).tx),
        gpu: [gpu.mem, [...gpu.eng.keys()], [...st.gpuProcs]],
        pwned: window.__pwned,
      };
    }, NAMES);
    assert.deepEqual(seen.proto, ["__defineGetter__", "__defineSetter__", "__lookupGetter__", "__lookupSetter__", "__proto__", "constructor",
      "hasOwnProperty", "isPrototypeOf", "propertyIsEnumerable", "toLocaleString", "toString", "valueOf"]);
    assert.deepEqual(seen.plain, [undefined, undefined, "function"]);
    assert.equal(seen.me, "__proto__");
    const cpuSeconds = (50 / 100) * 4 * 1 + (50 / 100) * 4 * 0.4;
    assert.deepEqual(seen.apps, NAMES.map(() => cpuSeconds));
    assert.deepEqual(seen.net, [[20, 20], [20, 20], [20, 20], [20, 20]]);
    assert.deepEqual(seen.gpu, [[7, 7], ["__proto__", "constructor"], [["__proto__", 9]]]);
    assert.equal(seen.pwned, undefined);

    const stored = JSON.parse(await s.page.evaluate(() => localStorage.getItem("tl.sysmon.usage")));
    assert.deepEqual(Object.keys(stored.apps), NAMES);
    assert.deepEqual(Object.getOwnPropertyDescriptor(stored.apps, "__proto__").value, { cpu: 2, read: 100, write: 200 });

    await s.page.reload();
    await h.calls(s.bridge, "tolvi_app_ready", 2);
    const reread = await s.page.evaluate(() => [Object.getPrototypeOf(JSON.parse(localStorage.getItem("tl.sysmon.usage")).apps) === Object.prototype,
      window.__sysmon.st.usage.apps.get("__proto__").read, ({}).read]);
    assert.deepEqual(reread, [true, 200, undefined]);
    assert.deepEqual(s.errors, []);
    await s.context.close();
  });

  it("renders hostile names as text in every view", async () => {
    const answers = {
      ...hostileAnswers(),
      sysmon_services: { services: NAMES.map((n) => ({ DisplayName: n, Name: n, StartType: n, Status: n })) },
      sysmon_startup: { startup: NAMES.map((n) => ({ Command: n, Location: n, Name: n, User: n })) },
    };
    const s = await h.ready(browser, { answers, storage: { speed: "paused" } });
    const seen = [];
    for (const [page, table] of [["processes", "tProc"], ["details", "tDetails"], ["users", "tUsers"], ["history", "tHistory"],
      ["services", "tServices"], ["startup", "tStartup"], ["performance", "perfList"]]) {
      await s.page.evaluate((p) => window.__sysmon.go(p), page);
      if (page === "processes") await s.page.click('[data-cmd="expand"]');
      if (page === "users") await s.page.click("#tUsers .chev");
      await h.settle(s.page);
      seen.push([page, await s.page.evaluate((id) => document.getElementById(id).textContent.includes("<img"), table)]);
    }
    await s.page.evaluate(() => window.__sysmon.st.perfSel = "gpu:__proto__");
    await s.page.evaluate(() => window.__sysmon.render());
    const gpu = await s.page.evaluate(() => document.querySelector("#perfMain .dsub").textContent);
    assert.deepEqual(seen, ["processes", "details", "users", "history", "services", "startup", "performance"].map((p) => [p, true]));
    assert.deepEqual([gpu, await s.page.evaluate(() => [document.querySelectorAll("img:not(#landing img)").length, window.__pwned])], [MARKUP, [0, undefined]]);
    assert.deepEqual(s.errors, []);
    await s.context.close();
  });

  it("shows error texts and names as text", async () => {
    const s = await h.ready(browser, { answers: hostileAnswers(), storage: { speed: "paused" } });
    s.bridge.fail("sysmon_snapshot", MARKUP);
    await s.page.keyboard.press("F5");
    await h.until(async () => (await s.page.locator("#toast").textContent()) === MARKUP, "the notice");
    await s.page.evaluate((text) => {
      const { dialog, el, st } = window.__sysmon;
      dialog([el("h2", { text: st.procs[3].name, title: st.procs[3].cmd }), el("p", { text })], [{ text, primary: true }]);
    }, MARKUP);
    await s.page.clock.runFor(100);
    const seen = await s.page.evaluate(() => ({
      images: document.querySelectorAll("img:not(#landing img)").length,
      heading: document.querySelector("#dlg h2").textContent,
      title: document.querySelector("#dlg h2").title,
      button: document.querySelector("#dlg button").textContent,
      pwned: window.__pwned,
    }));
    assert.deepEqual(seen, { images: 0, heading: MARKUP, title: MARKUP, button: MARKUP, pwned: undefined });
    await s.context.close();
  });
});

"use strict";
// The page on answers recorded from the real commands (record_answers.py): every
// view and tile shows without an error, with the machine's figures.
const { it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness");

const RECORDED = path.join(__dirname, "fixtures", "recorded");
const recorded = (name) => JSON.parse(fs.readFileSync(path.join(RECORDED, name + ".json"), "utf8"));
const COMMANDS = ["snapshot", "processes", "gpus", "app_windows", "services", "startup"];

// Each command gives its recorded answers in turn and then repeats its last one.
function answers() {
  return Object.fromEntries(COMMANDS.map((name) => {
    const given = recorded(name);
    return ["sysmon_" + name, (_args, n) => given[Math.min(n, given.length - 1)]];
  }));
}

let browser;
before(async () => { browser = await h.launch(); });
after(() => browser.close());

it("shows every view and tile of the recorded answers without an error, with their figures", async () => {
  // Console errors are caught from the context's start, so those of the first load count too.
  const consoleErrors = [];
  const watched = {
    newContext: async (options) => {
      const context = await browser.newContext(options);
      context.on("console", (m) => { if (m.type() === "error") consoleErrors.push(m.text()); });
      return context;
    },
  };
  const s = await h.ready(watched, { storage: { speed: "paused" }, answers: answers() });
  const problems = (where) => s.page.evaluate((w) => {
    const toast = document.getElementById("toast");
    return toast.hidden ? [] : [w + ": notice " + toast.textContent];
  }, where).then((shown) => [...s.errors.map((e) => where + ": " + e.message), ...consoleErrors.map((e) => where + ": " + e), ...shown]);
  const text = (selector) => s.page.evaluate((q) => document.querySelector(q).textContent, selector);

  const tiles = await s.page.evaluate(() => {
    window.__sysmon.go("performance");
    return [...document.querySelectorAll("#perfList .tile")].map((b) => b.dataset.perf);
  });
  const views = [
    ...["processes", "users", "details", "history", "services", "startup"].map((page) => ({ page })),
    ...tiles.map((tile) => ({ page: "performance", tile })),
  ];
  for (const view of views) {
    const where = view.tile ?? view.page;
    await s.page.click(`#rail [data-page="${view.page}"]`);
    if (view.tile) await s.page.click(`#perfList [data-perf="${view.tile}"]`);
    await h.sample(s);
    await h.settle(s.page);
    assert.deepEqual(await problems(where), [], where);
    assert.equal(await s.page.evaluate((p) => document.getElementById("pg-" + p).classList.contains("on"), view.page), true, where);
  }

  const snapshot = recorded("snapshot").at(-1);
  const listing = recorded("processes").at(-1);
  const own = listing.processes.find((p) => p.pid === listing.self);
  const expected = await s.page.evaluate(([count, usage]) => ({ count: window.__sysmon.nf(count), cpu: window.__sysmon.pct(usage ?? 0) }),
    [snapshot.processes, snapshot.cpu.usage]);
  assert.ok(tiles.includes("cpu") && tiles.includes("mem"), tiles.join(" "));

  await s.page.click('#perfList [data-perf="cpu"]');
  assert.ok((await text("#perfMain")).includes(expected.count), "process count on the CPU tile");
  await s.page.click('#rail [data-page="processes"]');
  assert.ok((await text("#tProc thead")).includes(expected.cpu), "CPU figure in the processes head");
  await s.page.click('#rail [data-page="details"]');
  const details = await h.rows(s.page, "tDetails");
  assert.ok(details.some(([key, name]) => key === "p:" + own.pid && name === own.name), "the program's own row in details");
  assert.deepEqual(await problems("end"), []);
  await s.context.close();
});

"use strict";
// Stored settings: the Settings page round trip, damaged stored values, the start
// page and Reset.
const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

let browser;
before(async () => { browser = await h.launch(); });
after(() => browser.close());

const st = (page, fn) => page.evaluate(`(() => { const st = window.__sysmon.st; return (${fn})(st); })()`);
const storedItems = (page) => page.evaluate(() => {
  const items = {};
  for (let i = 0; i < localStorage.length; i++) {
    const key = localStorage.key(i);
    items[key.replace("tl.sysmon.", "")] = JSON.parse(localStorage.getItem(key));
  }
  return items;
});

describe("settings page", () => {
  it("stores each choice, applies it at once and shows it after a reload", async () => {
    const s = await h.ready(browser, { storage: { lang: "en" } });
    await s.page.click('#rail [data-page="settings"]');
    await s.page.selectOption("#setSpeed", "low");
    await s.page.selectOption("#setTheme", "dark");
    await s.page.selectOption("#setPage", "details");
    await s.page.check("#optTop");
    await s.page.uncheck("#optMin");
    await s.page.uncheck("#optTop");
    await s.page.uncheck("#optEff");
    await s.page.selectOption("#setLang", "de");

    const seen = await s.page.evaluate(() => ({
      lang: document.documentElement.lang,
      dir: document.documentElement.dir,
      theme: document.documentElement.dataset.theme,
      title: document.title,
      heading: document.getElementById("pageTitle").textContent,
      speed: window.__sysmon.st.speed,
    }));
    assert.deepEqual(seen, { lang: "de", dir: "ltr", theme: "dark", title: "Systemmonitor", heading: "Einstellungen", speed: "low" });
    assert.deepEqual(s.bridge.calls("tolvi_window_ctl").map((c) => c.args.op), ["ontop", "notontop"]);
    const items = await storedItems(s.page);
    assert.deepEqual({ ...items, usage: undefined }, {
      lang: "de", speed: "low", theme: "dark", defaultPage: "details", page: "settings", usage: undefined,
      opt: { onTop: false, minimizeOnUse: false, histAll: true, askEff: false },
    });

    await s.page.reload();
    await h.calls(s.bridge, "tolvi_app_ready", 2);
    await s.page.click('#rail [data-page="settings"]');
    const shown = await s.page.evaluate(() => ["setLang", "setSpeed", "setTheme", "setPage"].map((id) => document.getElementById(id).value)
      .concat(["optTop", "optMin", "optHist", "optEff"].map((id) => document.getElementById(id).checked)));
    assert.deepEqual(shown, ["de", "low", "dark", "details", false, false, true, false]);
    await s.context.close();
  });

  it("shows the version, in Persian digits for Persian", async () => {
    for (const [lang, version] of [["fa", "نگارش ۱٫۰٫۰٫۷"], ["en", "Version 1.0.0.7"], ["de", "Version 1.0.0.7"]]) {
      const s = await h.ready(browser, { storage: { lang, page: "settings" } });
      assert.equal(await s.page.locator("#settings .version").textContent(), version);
      await s.context.close();
    }
  });
});

describe("stored values", () => {
  const defaults = {
    page: "processes", speed: "normal", theme: "system", perfSel: "cpu", perCore: false, mini: false,
    opt: { onTop: false, minimizeOnUse: true, histAll: true, askEff: true },
    sort: { processes: ["name", 1], details: ["cpu", -1], users: ["cpu", -1], history: ["cpu", -1], services: ["name", 1], startup: ["name", 1] },
  };
  const rows = [
    ["unparsable text everywhere", Object.fromEntries(["page", "speed", "theme", "opt", "sort", "usage", "perCore", "mini"].map((k) => [k, { raw: "{" }])), {}],
    ["values of the wrong kind", { page: "nope", speed: "foo", theme: "purple", perfSel: 5, perCore: "yes", mini: 1, opt: "x", sort: [1], usage: "y" }, {}],
    ["inherited names", { speed: "toString", page: "constructor", defaultPage: "__proto__" }, {}],
    ["options merged key by key", { opt: { onTop: "yes", histAll: false, extra: true } }, { opt: { ...defaults.opt, histAll: false } }],
    ["sort checked per table", { sort: { processes: ["cpu", 2], users: ["mem", 1], details: "cpu" } }, { sort: { ...defaults.sort, users: ["mem", 1] } }],
    ["a usage without apps", { usage: { since: 5, apps: null } }, {}],
    ["valid values kept", { page: "users", speed: "high", theme: "light", perfSel: "net:eth0", perCore: true, mini: true },
      { page: "users", speed: "high", theme: "light", perfSel: "net:eth0", perCore: true, mini: true }],
  ];
  for (const [name, storage, changed] of rows) {
    it(name, async () => {
      const s = await h.ready(browser, { storage });
      const seen = await st(s.page, (st) => ({
        page: st.page, speed: st.speed, theme: st.theme, perfSel: st.perfSel, perCore: st.perCore, mini: st.mini, opt: st.opt, sort: st.sort,
        timer: st.timer !== null, sampled: st.hist.cpu.length, since: st.usage.since,
      }));
      const expected = { ...defaults, ...changed };
      assert.deepEqual(seen, { ...expected, timer: true, sampled: 2, since: Math.floor((h.START + 1000) / 1000) });
      assert.deepEqual(s.errors, []);
      await s.context.close();
    });
  }
});

describe("start page and reset", () => {
  it("opens the chosen start page, else the page last shown", async () => {
    for (const [storage, page] of [[{ page: "users", defaultPage: "details" }, "details"], [{ page: "users" }, "users"], [{ page: "settings" }, "settings"], [{}, "processes"]]) {
      const s = await h.ready(browser, { storage });
      assert.equal(await s.page.evaluate(() => document.querySelector("section.on").id), "pg-" + page, JSON.stringify(storage));
      await s.context.close();
    }
  });

  it("removes the settings, keeps page, speed before and usage, leaves the window top and reloads", async () => {
    const storage = {
      opt: { onTop: true, minimizeOnUse: false, histAll: true, askEff: true }, speed: "low", theme: "dark", defaultPage: "settings",
      sort: { users: ["mem", 1] }, perfSel: "mem", perCore: true, mini: true, lang: "de", speedBefore: "high", page: "users",
    };
    const s = await h.ready(browser, { storage: { ...storage, defaultPage: "history" } });
    await s.page.evaluate(() => window.__sysmon.go("settings"));
    const usage = (await storedItems(s.page)).usage;
    await Promise.all([s.page.waitForEvent("load"), s.page.click("#optReset")]);
    await h.calls(s.bridge, "tolvi_app_ready", 2);
    await h.settle(s.page);
    assert.deepEqual(s.bridge.calls("tolvi_window_ctl").map((c) => c.args.op), ["ontop", "notontop"]);
    const items = await storedItems(s.page);
    assert.deepEqual(Object.keys(items).sort(), ["page", "speedBefore", "usage"]);
    assert.equal(items.speedBefore, "high");
    assert.equal(items.usage.since, usage.since);
    assert.equal(await s.page.evaluate(() => document.documentElement.lang), "en");
    await s.context.close();
  });
});

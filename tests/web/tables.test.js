"use strict";
// The Processes, Details, Users and App history tables: grouping, sections,
// figures and tints, sorting, search and the usage history.
const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

let browser;
before(async () => { browser = await h.launch(); });
after(() => browser.close());

const MiB = 1048576;
const GiB = 1024 * MiB;
function machine(self = 10) {
  return {
    processes: [
      h.proc(10, "tolvi", { cpu: 1 }),
      h.proc(20, "firefox", { cpu: 10, mem: GiB, status: "running", read: MiB, written: MiB }),
      h.proc(21, "firefox", { cpu: 30, mem: GiB }),
      h.proc(22, "firefox", { cpu: 20, status: "stopped" }),
      h.proc(23, "vim", { status: "stopped" }),
      h.proc(30, "firefox", { user: "root" }),
      h.proc(1, "systemd", { user: "root", ppid: null }),
      h.proc(77, "kworker/0:1", { user: null, status: "other", cmd: "", exe: null }),
    ],
    self,
  };
}
const gpus = { ...h.fixture("gpus"), procs: { 20: 60, 21: 60, 22: 60 } };
const answers = (more = {}) => ({ sysmon_processes: machine(), sysmon_gpus: gpus, sysmon_app_windows: { pids: [] }, ...more });
const show = (s, page) => s.page.evaluate((p) => window.__sysmon.go(p), page);
const firstCells = async (s, id) => (await h.rows(s.page, id)).map((r) => [r[0], r[1]]);
const heats = (s, id, key) => s.page.evaluate(([table, k]) => [...document.querySelector(`#${table} tr[data-key="${k}"]`).cells]
  .map((c, i) => (c.classList.contains("heat") ? [i, c.style.getPropertyValue("--heat-a")] : null)).filter(Boolean), [id, key]);

describe("processes", () => {
  const rows = [
    ["an empty window list gives your and system processes", {}, [
      ["sec", "Your processes (3)"], ["g:a:firefox", "firefox (3)"], ["g:a:tolvi", "tolvi"], ["g:a:vim", "vim"],
      ["sec", "System and other users (3)"], ["g:b:firefox", "firefox"], ["g:b:kworker/0:1", "kworker/0:1"], ["g:b:systemd", "systemd"]]],
    ["a window list gives apps, background and system processes", { sysmon_app_windows: { pids: [21] } }, [
      ["sec", "Apps (1)"], ["g:a:firefox", "firefox (3)"], ["sec", "Background processes (2)"], ["g:a:tolvi", "tolvi"], ["g:a:vim", "vim"],
      ["sec", "System processes (3)"], ["g:b:firefox", "firefox"], ["g:b:kworker/0:1", "kworker/0:1"], ["g:b:systemd", "systemd"]]],
    ["without the own user every process is another's", { sysmon_processes: machine(999) }, [
      ["sec", "System and other users (5)"], ["g:b:firefox", "firefox (4)"], ["g:b:kworker/0:1", "kworker/0:1"], ["g:b:systemd", "systemd"],
      ["g:b:tolvi", "tolvi"], ["g:b:vim", "vim"]]],
  ];
  for (const [name, more, expected] of rows) {
    it(name, async () => {
      const s = await h.ready(browser, { answers: answers(more), storage: { speed: "paused" } });
      assert.deepEqual(await firstCells(s, "tProc"), expected);
      await s.context.close();
    });
  }

  it("sums a group's figures, caps its GPU share and lists its members by CPU when expanded", async () => {
    const s = await h.ready(browser, { answers: answers(), storage: { speed: "paused" } });
    const row = async (key) => (await h.rows(s.page, "tProc")).find((r) => r[0] === key);
    assert.deepEqual(await row("g:a:firefox"), ["g:a:firefox", "firefox (3)", "", "60.0%", "2,048.0 MB", "5.0 MB/s", "100.0%"]);
    assert.deepEqual(await row("g:a:vim"), ["g:a:vim", "vim", "Suspended", "0.0%", "0.0 MB", "0.0 MB/s", "0.0%"]);
    assert.equal(await s.page.evaluate(() => document.querySelector('[data-key="g:a:vim"] .chev').style.visibility), "hidden");
    assert.deepEqual(await s.page.evaluate(() => document.querySelector("#tProc thead").textContent), "Name▲Status19%CPU25%Memory5.0 MB/sDisk7%GPU");

    await s.page.click('[data-key="g:a:firefox"] .chev');
    const members = (await h.rows(s.page, "tProc")).filter((r) => r[0].startsWith("p:"));
    assert.deepEqual(members, [
      ["p:21", "/usr/bin/firefox", "Waiting", "30.0%", "1,024.0 MB", "0.0 MB/s", "60.0%"],
      ["p:22", "/usr/bin/firefox", "Suspended", "20.0%", "0.0 MB", "0.0 MB/s", "60.0%"],
      ["p:20", "/usr/bin/firefox", "Running", "10.0%", "1,024.0 MB", "5.0 MB/s", "60.0%"],
    ]);
    assert.equal(await s.page.locator('[data-cmd="expand"]').textContent(), "Collapse all");
    await s.page.click('[data-cmd="expand"]');
    assert.equal((await h.rows(s.page, "tProc")).some((r) => r[0].startsWith("p:")), false);
    await s.context.close();
  });

  it("tints CPU and memory everywhere, disk and GPU on groups only, users' memory at half the weight", async () => {
    const s = await h.ready(browser, { answers: answers(), storage: { speed: "paused" } });
    await s.page.click('[data-key="g:a:firefox"] .chev');
    const cases = [
      ["processes", "tProc", "g:a:firefox", [[2, "0.372"], [3, "0.310"], [4, "0.062"], [5, "0.620"]]],
      ["processes", "tProc", "p:21", [[2, "0.186"], [3, "0.155"]]],
      ["details", "tDetails", "p:21", [[4, "0.186"], [5, "0.155"]]],
      ["users", "tUsers", "u:sara", [[2, "0.378"], [3, "0.155"]]],
    ];
    for (const [page, table, key, expected] of cases) {
      await show(s, page);
      if (page === "users") await s.page.click('[data-key="u:sara"] .chev');
      assert.deepEqual(await heats(s, table, key), expected, key);
    }
    assert.deepEqual(await heats(s, "tUsers", "p:21"), []);
    await s.context.close();
  });

  it("keeps the Name column readable in a narrow window, the other columns giving way first", async () => {
    const widths = async (viewport) => {
      const s = await h.ready(browser, { answers: answers({}), viewport, storage: { speed: "paused", lang: "fa" } });
      const seen = await s.page.evaluate(() => [...document.querySelectorAll("#tProc thead th")].map((th) => Math.round(th.getBoundingClientRect().width)));
      const scrolls = await s.page.evaluate(() => { const t = document.getElementById("tProc"); return t.scrollWidth > t.parentElement.clientWidth + 1; });
      await s.context.close();
      return { name: seen[0], others: seen.slice(1), scrolls };
    };
    const wide = await widths({ width: 1280, height: 800 });
    assert.deepEqual(wide.others, [150, 100, 120, 120, 100]);
    const narrow = await widths({ width: 780, height: 700 });
    assert.ok(narrow.name >= 180, `name ${narrow.name}`);
    assert.ok(narrow.others.every((w, i) => w < wide.others[i]), narrow.others.join(" "));
    assert.equal(narrow.scrolls, false);

    // Narrowing the window refits the columns without waiting for a sample.
    const s = await h.ready(browser, { answers: answers({}), storage: { speed: "paused", lang: "fa" } });
    await s.page.setViewportSize({ width: 780, height: 700 });
    await h.until(() => s.page.evaluate(() => document.querySelector("#tProc thead th").getBoundingClientRect().width >= 180),
      "the Name column refitted");
    await s.context.close();
  });

  it("shows a single row for no match", async () => {
    const s = await h.ready(browser, { answers: answers(), storage: { speed: "paused" } });
    await s.page.fill("#q", "nothing-like-this");
    await s.page.clock.runFor(120);
    assert.deepEqual(await h.rows(s.page, "tProc"), [["empty", "Nothing found."]]);
    await s.context.close();
  });
});

describe("sorting", () => {
  it("compares texts by collation, missing values as empty or 0, and keeps ties in order", async () => {
    const s = await h.ready(browser, { storage: { speed: "paused" } });
    const sorted = await s.page.evaluate(() => {
      const { sortBy } = window.__sysmon;
      const ids = (rows) => rows.map((r) => r.id);
      return [
        ids(sortBy([{ id: 1, n: "file10" }, { id: 2, n: "File2" }, { id: 3, n: "älpha" }, { id: 4, n: "Alpha" }], "n", 1)),
        ids(sortBy([{ id: 1, v: 1 }, { id: 2, v: null }, { id: 3, v: 1 }, { id: 4, v: 0 }, { id: 5 }], "v", 1)),
        ids(sortBy([{ id: 1, v: 1 }, { id: 2, v: 3 }, { id: 3, v: 1 }], "v", -1)),
        ids(sortBy([{ id: 1, n: "b" }, { id: 2 }, { id: 3, n: 5 }], "n", 1)),
      ];
    });
    assert.deepEqual(sorted, [[3, 4, 2, 1], [2, 4, 5, 1, 3], [2, 1, 3], [2, 3, 1]]);
    await s.context.close();
  });

  it("sorts numbers down and texts up on the first click, reverses on the second and stores the order", async () => {
    const s = await h.ready(browser, { answers: answers(), storage: { speed: "paused" } });
    const clicks = [["cpu", ["cpu", -1]], ["cpu", ["cpu", 1]], ["status", ["status", 1]], ["name", ["name", 1]], ["name", ["name", -1]]];
    for (const [column, order] of clicks) {
      await s.page.click(`#tProc th[data-sort="${column}"]`);
      assert.deepEqual(JSON.parse(await s.page.evaluate(() => localStorage.getItem("tl.sysmon.sort"))).processes, order);
    }
    await s.page.click('#tProc th[data-sort="status"]');
    const yours = (await firstCells(s, "tProc")).slice(1, 4).map((r) => r[0]);
    assert.deepEqual(yours, ["g:a:firefox", "g:a:tolvi", "g:a:vim"], "running, sleeping, stopped: by the words, not the shown texts");
    assert.equal(await s.page.locator('#tProc th[data-sort="status"] .arrow').textContent(), "▲");
    await s.context.close();
  });
});

describe("details and users", () => {
  it("finds processes by name, id, user or command line", async () => {
    const s = await h.ready(browser, { answers: answers(), storage: { speed: "paused", page: "details" } });
    const cases = [["FIRE", ["p:21", "p:22", "p:20", "p:30"]], ["77", ["p:77"]], ["ROOT", ["p:30", "p:1"]], ["bin/vim", ["p:23"]], ["", null]];
    for (const [q, keys] of cases) {
      await s.page.fill("#q", q);
      await s.page.clock.runFor(120);
      const seen = (await h.rows(s.page, "tDetails")).map((r) => r[0]);
      if (keys) assert.deepEqual(seen, keys, q);
      else assert.equal(seen.length, 8);
    }
    const kworker = (await h.rows(s.page, "tDetails")).find((r) => r[0] === "p:77");
    assert.deepEqual(kworker, ["p:77", "kworker/0:1", "77", "Other", "—", "0.0%", "0.0 MB", "0.0 MB", "0 B/s", "0 B/s",
      await s.page.evaluate(() => window.__sysmon.when(1767150000)), ""]);
    await s.context.close();
  });

  it("adds up each user's processes and shows at most 400 of them", async () => {
    const many = Array.from({ length: 1000 }, (_, i) => h.proc(1000 + i, "job" + i, { user: "bob", cpu: i / 100000 }));
    const list = machine();
    list.processes.push(...many);
    const s = await h.ready(browser, { answers: answers({ sysmon_processes: list }), storage: { speed: "paused", page: "users" } });
    const users = (await h.rows(s.page, "tUsers")).map((r) => r.slice(0, 4));
    assert.deepEqual(users, [["u:sara", "sara (Your processes)", "5", "61.0%"], ["u:bob", "bob", "1,000", "5.0%"],
      ["u:root", "root", "2", "0.0%"], ["u:—", "—", "1", "0.0%"]]);
    await s.page.click('[data-key="u:bob"] .chev');
    const members = (await h.rows(s.page, "tUsers")).filter((r) => r[0].startsWith("p:"));
    const keys = await s.page.evaluate(() => window.__sysmon.rowKeys(document.getElementById("tUsers")));
    assert.equal(keys.filter((k) => k.startsWith("p:")).length, 400);
    assert.equal(await s.page.getAttribute("#tUsers", "aria-rowcount"), String(keys.length + 1));
    assert.deepEqual(members[0], ["p:1999", "job999 1,999", "", "0.0%", "0.0 MB", "0 B/s"]);
    await s.context.close();
  });
});

describe("re-rendering", () => {
  it("keeps a row's element, its selection and its place in the order through samples and searches", async () => {
    const s = await h.ready(browser, { answers: answers(), storage: { speed: "paused", page: "details" } });
    const mark = () => s.page.evaluate(() => { document.querySelector('#tDetails tr[data-key="p:23"]').marked = true; });
    const marked = () => s.page.evaluate(() => {
      const tr = document.querySelector('#tDetails tr[data-key="p:23"]');
      return tr ? [tr.marked === true, tr.classList.contains("sel")] : null;
    });
    await mark();
    await s.page.click('#tDetails tr[data-key="p:23"]');
    const busy = machine();
    busy.processes.find((p) => p.pid === 23).cpu = 50;
    s.bridge.answer("sysmon_processes", busy);
    await h.sample(s);
    const vim = (await h.rows(s.page, "tDetails"))[0];
    assert.deepEqual([vim[0], vim[5]], ["p:23", "50.0%"], "moved to the top with its new figure");
    assert.deepEqual(await marked(), [true, true]);
    await s.page.fill("#q", "firefox");
    await s.page.clock.runFor(120);
    assert.equal(await marked(), null);
    busy.processes.find((p) => p.pid === 23).cpu = 5;
    s.bridge.answer("sysmon_processes", busy);
    await h.sample(s);
    await s.page.fill("#q", "");
    await s.page.clock.runFor(120);
    assert.deepEqual((await h.rows(s.page, "tDetails")).map((r) => r[0]), ["p:21", "p:22", "p:20", "p:23", "p:10", "p:30", "p:1", "p:77"]);
    assert.equal((await h.rows(s.page, "tDetails"))[3][5], "5.0%");
    assert.deepEqual(await marked(), [true, true]);
    await s.context.close();
  });
  it("leaves the rows untouched when a sample moves figures less than they are shown", async () => {
    // No I/O: its rates depend on the time between the two samples.
    const quiet = () => {
      const m = machine();
      for (const p of m.processes) Object.assign(p, { read: 0, written: 0 });
      return m;
    };
    const s = await h.ready(browser, { answers: answers({ sysmon_processes: quiet() }), storage: { speed: "paused" } });
    await s.page.evaluate(() => {
      window.__changes = 0;
      new MutationObserver((m) => { window.__changes += m.length; })
        .observe(document.querySelector("#tProc tbody"), { subtree: true, childList: true, characterData: true, attributes: true });
    });
    const nudged = quiet();
    for (const p of nudged.processes) {
      p.cpu += 0.0001;
      p.mem += 1;
    }
    s.bridge.answer("sysmon_processes", nudged);
    await h.sample(s);
    assert.equal(await s.page.evaluate(() => window.__changes), 0);
    await s.context.close();
  });
  it("sets the column totals in place: a sample that only moves them makes no head again", async () => {
    const s = await h.ready(browser, { answers: answers(), storage: { speed: "paused" } });
    const head = () => s.page.evaluate(() => {
      const table = document.getElementById("tProc");
      const kept = table.tHead.marked === true && table.querySelector("colgroup").marked === true;
      table.tHead.marked = true;
      table.querySelector("colgroup").marked = true;
      return [kept, table.querySelector('th[data-sort="cpu"] .tot').textContent];
    });
    assert.deepEqual(await head(), [false, "19%"]);
    const busy = h.fixture("snapshot");
    busy.cpu.usage = 62;
    s.bridge.answer("sysmon_snapshot", busy);
    await h.sample(s);
    assert.deepEqual(await head(), [true, "62%"]);
    await s.context.close();
  });
});

describe("app history", () => {
  it("counts CPU seconds of every process, or only of windowed ones when asked", async () => {
    for (const [histAll, firefox, tolvi] of [[true, 2.4, 0.04], [false, 0.4, 0]]) {
      const s = await h.ready(browser, {
        answers: answers({ sysmon_app_windows: { pids: [20] } }), storage: { speed: "paused", opt: { histAll } },
      });
      const usage = () => s.page.evaluate(() => Object.fromEntries([...window.__sysmon.st.usage.apps].map(([n, e]) => [n, e.cpu])));
      const before = await usage();
      await s.page.clock.runFor(1000);
      await h.sample(s);
      const after = await usage();
      assert.deepEqual([+(after.firefox - before.firefox).toFixed(6), +(after.tolvi - before.tolvi).toFixed(6)], [firefox, tolvi], String(histAll));
      await s.context.close();
    }
  });

  it("lists apps with a second or more, and Delete usage history starts again", async () => {
    const usage = { since: 1767000000, apps: { "old-app": { cpu: 3725, read: 2048, write: 0 }, tiny: { cpu: 0.99, read: 0, write: 0 } } };
    const s = await h.ready(browser, { answers: answers(), storage: { speed: "paused", page: "history", usage } });
    const when = await s.page.evaluate(() => window.__sysmon.when(1767000000));
    assert.equal(await s.page.locator("#histSince").textContent(), "since " + when);
    assert.deepEqual((await h.rows(s.page, "tHistory")).map((r) => r.slice(1)), [["old-app", "01:02:05", "2.0 KB", "0 B"], ["firefox", "00:00:03", "2.0 MB", "2.0 MB"]]);
    await s.page.click('[data-cmd="clearHistory"]');
    assert.deepEqual(await h.rows(s.page, "tHistory"), [["empty", "Nothing found."]]);
    const stored = JSON.parse(await s.page.evaluate(() => localStorage.getItem("tl.sysmon.usage")));
    assert.deepEqual(stored, { since: Math.floor((h.START + 1000) / 1000), apps: {} });
    await s.context.close();
  });
});

"use strict";
// Tables of thousands of rows draw only what can be seen: selection, keyboard
// moves, search, sort and the rows' screen-reader indices across rows that are
// not drawn, and views that are not shown do no work on a sample.
const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

let browser;
before(async () => { browser = await h.launch(); });
after(() => browser.close());

const COUNT = 3000;
// Pids 1000..3999; CPU falls as the pid rises, so the default CPU sort lists them by pid.
const machine = () => ({
  processes: Array.from({ length: COUNT }, (_, i) => h.proc(1000 + i, "job" + i, { cpu: (COUNT - i) / 1000 })),
  self: 1000,
});
const open = (more = {}) => h.ready(browser, {
  answers: { sysmon_processes: machine(), sysmon_app_windows: { pids: [] }, ...more }, storage: { speed: "paused", page: "details" },
});

// The drawn rows: key and aria-rowindex of each.
const drawn = (s) => s.page.evaluate(() => [...document.querySelectorAll("#tDetails tbody tr[data-key]")]
  .map((tr) => [tr.dataset.key, Number(tr.getAttribute("aria-rowindex"))]));
const scrollTo = (s, y) => s.page.evaluate((top) => { document.getElementById("pg-details").scrollTop = top; }, y);
// Lets the scroll event and the frame it asks for happen, until check holds.
async function frames(s, check, what) {
  await h.until(async () => {
    await s.page.clock.runFor(20);
    return check();
  }, what);
}
const keyOf = (i) => "p:" + (1000 + i);

describe("big tables", () => {
  it("draw the rows near the view, keep the whole scroll height and give every row its place for screen readers", async () => {
    const s = await open();
    const rows = await drawn(s);
    assert.ok(rows.length > 10 && rows.length < 200, `${rows.length} rows drawn`);
    assert.deepEqual(rows.slice(0, 3), [[keyOf(0), 2], [keyOf(1), 3], [keyOf(2), 4]]);
    const grid = await s.page.evaluate(() => {
      const table = document.getElementById("tDetails");
      const row = table.querySelector("tbody tr[data-key]");
      return {
        role: table.getAttribute("role"), count: table.getAttribute("aria-rowcount"),
        head: [table.tHead.rows[0].getAttribute("role"), table.tHead.rows[0].getAttribute("aria-rowindex"), table.tHead.rows[0].cells[0].getAttribute("role")],
        row: row.getAttribute("role"), cells: [...row.cells].every((c) => c.getAttribute("role") === "gridcell"),
        height: table.tBodies[0].getBoundingClientRect().height, rowHeight: row.getBoundingClientRect().height,
        spacers: [...table.querySelectorAll("tr.pad")].every((tr) => tr.getAttribute("aria-hidden") === "true"),
      };
    });
    assert.deepEqual([grid.role, grid.count, grid.head, grid.row, grid.cells, grid.spacers],
      ["grid", String(COUNT + 1), ["row", "1", "columnheader"], "row", true, true]);
    assert.ok(Math.abs(grid.height - COUNT * grid.rowHeight) < grid.rowHeight, `${grid.height} for ${COUNT} rows of ${grid.rowHeight}`);

    // Halfway down, the rows drawn are those at that place of the order, with their indices.
    await scrollTo(s, (grid.height / 2));
    await frames(s, async () => (await drawn(s)).some(([key]) => key === keyOf(COUNT / 2)), "the middle rows");
    for (const [key, index] of await drawn(s)) assert.equal(index, Number(key.slice(2)) - 1000 + 2);
    assert.ok(!(await drawn(s)).some(([key]) => key === keyOf(0)));
    await s.context.close();
  });

  it("keep a selected row selected while it is not drawn, through samples", async () => {
    const s = await open();
    await s.page.click(`#tDetails tr[data-key="${keyOf(1)}"]`);
    await scrollTo(s, 40000);
    await frames(s, async () => !(await drawn(s)).some(([key]) => key === keyOf(1)), "the selected row to be undrawn");
    await h.sample(s);
    assert.equal(await s.page.evaluate(() => window.__sysmon.st.sel), keyOf(1));
    await scrollTo(s, 0);
    await frames(s, async () => (await drawn(s)).some(([key]) => key === keyOf(1)), "the selected row drawn again");
    assert.deepEqual(await s.page.evaluate((k) => {
      const tr = document.querySelector(`#tDetails tr[data-key="${k}"]`);
      return [tr.classList.contains("sel"), tr.getAttribute("aria-selected"), document.querySelectorAll("#tDetails tr.sel").length];
    }, keyOf(1)), [true, "true", 1]);
    await s.context.close();
  });

  it("move the selection by keys onto rows that were not drawn and show them", async () => {
    const s = await open();
    await s.page.click(`#tDetails tr[data-key="${keyOf(0)}"]`);
    for (let i = 0; i < 150; i++) await s.page.keyboard.press("ArrowDown");
    assert.equal(await s.page.evaluate(() => window.__sysmon.st.sel), keyOf(150));
    const seen = () => s.page.evaluate((k) => {
      const tr = document.querySelector(`#tDetails tr[data-key="${k}"]`);
      if (!tr) return null;
      const box = tr.getBoundingClientRect();
      const view = document.getElementById("pg-details").getBoundingClientRect();
      return [tr.classList.contains("sel"), box.top >= view.top && box.bottom <= view.bottom + 1];
    }, keyOf(150));
    assert.deepEqual(await seen(), [true, true]);
    for (let i = 0; i < 5; i++) await s.page.keyboard.press("ArrowUp");
    assert.equal(await s.page.evaluate(() => window.__sysmon.st.sel), keyOf(145));
    await s.context.close();
  });

  it("find and sort rows that were not drawn", async () => {
    const s = await open();
    await s.page.fill("#q", "job2999");
    await s.page.clock.runFor(200);
    assert.deepEqual(await drawn(s), [[keyOf(2999), 2]]);
    assert.equal(await s.page.getAttribute("#tDetails", "aria-rowcount"), "2");
    await s.page.fill("#q", "");
    await s.page.clock.runFor(200);
    await s.page.click('#tDetails th[data-sort="pid"]');
    assert.deepEqual((await drawn(s))[0], [keyOf(COUNT - 1), 2]);
    assert.equal(await s.page.getAttribute('#tDetails th[data-sort="pid"]', "aria-sort"), "descending");
    await s.page.click('#tDetails th[data-sort="pid"]');
    await scrollTo(s, 10 ** 7);
    await frames(s, async () => (await drawn(s)).at(-1)?.[0] === keyOf(COUNT - 1), "the last row");
    assert.deepEqual((await drawn(s)).at(-1), [keyOf(COUNT - 1), COUNT + 1]);
    await s.context.close();
  });

  it("leave a view that is not shown alone on a sample", async () => {
    const s = await h.ready(browser, { answers: { sysmon_processes: machine(), sysmon_app_windows: { pids: [] } }, storage: { speed: "paused" } });
    await s.page.evaluate(() => window.__sysmon.go("details"));
    await s.page.evaluate(() => {
      window.__changes = 0;
      new MutationObserver((m) => { window.__changes += m.length; })
        .observe(document.getElementById("tProc"), { subtree: true, childList: true, characterData: true, attributes: true });
    });
    const moved = machine();
    for (const p of moved.processes) p.cpu += 1;
    s.bridge.answer("sysmon_processes", moved);
    await h.sample(s);
    assert.equal(await s.page.evaluate(() => window.__changes), 0);
    await s.context.close();
  });
});

"use strict";
// Text that does not fit: a left-to-right name in a right-to-left table is cut at its
// end, a column head ends in an ellipsis with its whole text as tooltip, and a toolbar
// too long for its line keeps to one line.
const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

let browser;
before(async () => { browser = await h.launch(); });
after(() => browser.close());

const LONG = "kworker/0:0H-kblockd-events_highpri-flush-writeback-of-every-disk-in-the-machine-at-once";
const COMMAND = "/usr/lib/firefox/firefox -contentproc -isForBrowser -prefsLen 31337 -prefMapSize 244787 -jsInitLen 277276";
const GPU = "NVIDIA GeForce RTX 3060 Laptop GPU with a name longer than its tile";

function answers() {
  const processes = h.fixture("processes");
  processes.processes.push(h.proc(7001, LONG, { cmd: COMMAND }));
  const gpus = h.fixture("gpus");
  gpus.gpus[0].name = GPU;
  const services = { services: [{ Name: LONG, DisplayName: COMMAND, Status: "Running", StartType: "Manual" }] };
  const startup = { startup: [{ Name: LONG, Command: COMMAND, Location: "/home/sara/.config/autostart/" + LONG + ".desktop", Enabled: true }] };
  return { sysmon_processes: processes, sysmon_gpus: () => gpus, sysmon_services: services, sysmon_startup: startup };
}

// Whether the text of the element that reads text is cut, and whether its first and last
// characters lie inside the box that clips it.
function seen(page, selector, text) {
  return page.evaluate(([q, whole]) => {
    const holder = [...document.querySelectorAll(q)].find((e) => e.textContent === whole);
    if (!holder) return null;
    const node = holder.firstChild;
    const clip = holder.closest("td, .tsub").getBoundingClientRect();
    const inside = (from) => {
      const range = document.createRange();
      range.setStart(node, from);
      range.setEnd(node, from + 1);
      const r = range.getBoundingClientRect();
      return r.left >= clip.left - 0.5 && r.right <= clip.right + 0.5;
    };
    return { first: inside(0), last: inside(whole.length - 1) };
  }, [selector, text]);
}

describe("long left-to-right text in Persian", () => {
  const cases = [
    ["a process name beside its icon", "processes", "#tProc td span", LONG],
    ["a command line", "details", "#tDetails td span", COMMAND],
    ["a service name", "services", "#tServices td span", LONG],
    ["a service description", "services", "#tServices td span", COMMAND],
    ["a start-up entry's path", "startup", "#tStartup td span", "/home/sara/.config/autostart/" + LONG + ".desktop"],
    ["a GPU name beside its figures", "performance", "#perfList .tsub span", GPU],
  ];
  for (const [name, view, selector, text] of cases) {
    it(`keeps the beginning of ${name}`, async () => {
      const s = await h.ready(browser, { storage: { lang: "fa", speed: "paused", page: view }, answers: answers() });
      await h.sample(s);
      await h.until(async () => (await seen(s.page, selector, text)) !== null, name);
      assert.deepEqual(await seen(s.page, selector, text), { first: true, last: false });
      await s.context.close();
    });
  }
});

describe("German at 1280 px", () => {
  it("ends a head that does not fit in an ellipsis, its whole text as tooltip", async () => {
    const s = await h.ready(browser, { storage: { lang: "de", speed: "paused", page: "details" } });
    const head = await s.page.evaluate(() => {
      const th = document.querySelector('#tDetails th[data-sort="user"]');
      const name = th.querySelector(".hname");
      return { title: th.title, text: name.textContent, cut: name.scrollWidth > name.clientWidth, ellipsis: getComputedStyle(name).textOverflow };
    });
    assert.deepEqual(head, { title: "Benutzername", text: "Benutzername", cut: true, ellipsis: "ellipsis" });
    await s.context.close();
  });

  for (const view of ["processes", "details"]) {
    it(`keeps the toolbar of ${view} on one line, a button shown as an icon keeping its words as tooltip`, async () => {
      const s = await h.ready(browser, { storage: { lang: "de", speed: "paused", page: view } });
      const bar = await s.page.evaluate(() => {
        const buttons = [...document.querySelectorAll("#cmdbar .cmd")];
        return {
          lines: new Set(buttons.map((b) => b.offsetTop)).size,
          tooltips: buttons.filter((b) => b.classList.contains("bare")).every((b) => b.title === b.textContent && b.title !== ""),
        };
      });
      assert.deepEqual(bar, { lines: 1, tooltips: true });
      await s.context.close();
    });
  }
});

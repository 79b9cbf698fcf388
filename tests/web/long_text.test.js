"use strict";
// Text that does not fit: a name, number, time or user name in a right-to-left table is
// cut at the end of its own way, keeping its beginning; a column head ends in an ellipsis
// with its whole text as tooltip; Details keeps every head whole and scrolls sideways in a
// narrow window; and a toolbar too long for its line keeps to one line.
const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

let browser;
before(async () => { browser = await h.launch(); });
after(() => browser.close());

const LONG = "kworker/0:0H-kblockd-events_highpri-flush-writeback-of-every-disk-in-the-machine-at-once";
const COMMAND = "/usr/lib/firefox/firefox -contentproc -isForBrowser -prefsLen 31337 -prefMapSize 244787 -jsInitLen 277276";
const GPU = "NVIDIA GeForce RTX 3060 Laptop GPU with a name longer than its tile";
const PID = 4194301;
const USER = "cloudsdk-deploy";

function answers() {
  const processes = h.fixture("processes");
  processes.processes.push(h.proc(7001, LONG, { cmd: COMMAND }));
  processes.processes.push(h.proc(PID, "gcloud", { user: USER, start: 1767151234 }));
  const gpus = h.fixture("gpus");
  gpus.gpus[0].name = GPU;
  const services = { services: [{ Name: LONG, DisplayName: COMMAND, Status: "Running", StartType: "Manual" }] };
  const startup = { startup: [{ Name: LONG, Command: COMMAND, Location: "/home/sara/.config/autostart/" + LONG + ".desktop", Enabled: true }] };
  return { sysmon_processes: processes, sysmon_gpus: () => gpus, sysmon_services: services, sysmon_startup: startup };
}

// Whether the beginning (the first character, or every character before the first
// upTo) and the last character of the element that holds the text (or of the first
// element found, when no text is given) lie inside the content of the box that clips it.
function seen(page, selector, text, upTo) {
  return page.evaluate(([q, given, until]) => {
    const holder = [...document.querySelectorAll(q)].find((e) => given === null || e.textContent === given);
    if (!holder || !holder.textContent) return null;
    const whole = holder.textContent;
    const node = holder.firstChild;
    // What lies in the clipping box's padding is cut too: an ellipsis takes its place.
    const box = holder.closest("td, .tsub");
    const style = getComputedStyle(box);
    const outer = box.getBoundingClientRect();
    const clip = { left: outer.left + parseFloat(style.paddingLeft), right: outer.right - parseFloat(style.paddingRight) };
    const inside = (from) => {
      const range = document.createRange();
      range.setStart(node, from);
      range.setEnd(node, from + 1);
      const r = range.getBoundingClientRect();
      return r.left >= clip.left - 0.5 && r.right <= clip.right + 0.5;
    };
    const end = until ? whole.indexOf(until) : 1;
    let beginning = end > 0;
    for (let i = 0; i < end; i++) beginning &&= inside(i);
    return { beginning, last: inside(whole.length - 1) };
  }, [selector, text, upTo ?? null]);
}

describe("long text in a Persian table", () => {
  // A number or time has no letter to read by: it reads left to right, its most
  // significant part first (a start time its date and hour). The narrow rows are at
  // 900 px, whose Details columns are narrow.
  const detail = (column) => `#tDetails tr[data-key="p:${PID}"] td:nth-child(${column})`;
  const cases = [
    ["a process name beside its icon", "processes", "#tProc td span", LONG, 1280],
    ["a command line", "details", "#tDetails td span", COMMAND, 1280],
    ["a service name", "services", "#tServices td span", LONG, 1280],
    ["a service description", "services", "#tServices td span", COMMAND, 1280],
    ["a start-up entry's path", "startup", "#tStartup td span", "/home/sara/.config/autostart/" + LONG + ".desktop", 1280],
    ["a GPU name beside its figures", "performance", "#perfList .tsub span", GPU, 1280],
    ["a PID in a narrow column", "details", detail(2), null, 900],
    ["a user name in a narrow column", "details", detail(4), USER, 900],
    ["a start time in a narrow column", "details", detail(10), null, 900],
    ["a start time's date and hour", "details", detail(10), null, 1280, ":"],
  ];
  for (const [name, view, selector, text, width, upTo] of cases) {
    it(`keeps the beginning of ${name}`, async () => {
      const s = await h.ready(browser, { storage: { lang: "fa", speed: "paused", page: view }, answers: answers(), viewport: { width, height: 800 } });
      await h.sample(s);
      await h.until(async () => (await seen(s.page, selector, text)) !== null, name);
      assert.deepEqual(await seen(s.page, selector, text, upTo), { beginning: true, last: false });
      await s.context.close();
    });
  }
});

describe("Details in a narrow window", () => {
  // Each head is scrolled to in turn: it is then inside the page, whole, above its
  // column's cells, and stays at the top of the page scrolled down.
  const heads = (page) => page.evaluate(() => {
    const scroller = document.getElementById("pg-details");
    scroller.scrollTop = scroller.scrollHeight;
    const box = scroller.getBoundingClientRect();
    const row = document.querySelector("#tDetails tbody tr[data-key]");
    return {
      sideways: scroller.scrollWidth > scroller.clientWidth,
      unread: [...document.querySelectorAll("#tDetails th")].filter((th, i) => {
        th.scrollIntoView({ block: "nearest", inline: "nearest" });
        const r = th.getBoundingClientRect();
        const cell = row.cells[i].getBoundingClientRect();
        const name = th.querySelector(".hname");
        const inside = r.left >= box.left - 0.5 && r.right <= box.right + 0.5 && Math.abs(r.top - box.top) < 0.5;
        return !inside || name.scrollWidth > name.clientWidth || Math.abs(cell.left - r.left) > 0.5;
      }).map((th) => th.dataset.sort),
    };
  });
  for (const lang of ["fa", "en", "de"]) {
    it(`in ${lang} scrolls sideways with its heads, each head read whole`, async () => {
      const processes = h.fixture("processes");
      for (let pid = 9000; pid < 9100; pid++) processes.processes.push(h.proc(pid, "worker"));
      const s = await h.ready(browser, { storage: { lang, speed: "paused", page: "details" }, answers: { sysmon_processes: processes }, viewport: { width: 900, height: 600 } });
      await h.sample(s);
      assert.deepEqual(await heads(s.page), { sideways: true, unread: [] });
      await s.context.close();
    });
  }

  for (const view of ["processes", "users"]) {
    it(`leaves ${view} as wide as its page`, async () => {
      const s = await h.ready(browser, { storage: { lang: "de", speed: "paused", page: view }, viewport: { width: 900, height: 600 } });
      const wide = await s.page.evaluate((id) => {
        const scroller = document.getElementById(id);
        return scroller.scrollWidth > scroller.clientWidth;
      }, "pg-" + view);
      assert.equal(wide, false);
      await s.context.close();
    });
  }
});

describe("German in a narrow window", () => {
  it("ends a head that does not fit in an ellipsis, its whole text as tooltip", async () => {
    const s = await h.ready(browser, { storage: { lang: "de", speed: "paused", page: "processes" }, viewport: { width: 900, height: 800 } });
    const head = await s.page.evaluate(() => {
      const th = document.querySelector('#tProc th[data-sort="mem"]');
      const name = th.querySelector(".hname");
      return { title: th.title, text: name.textContent, cut: name.scrollWidth > name.clientWidth, ellipsis: getComputedStyle(name).textOverflow };
    });
    assert.deepEqual(head, { title: "Arbeitsspeicher", text: "Arbeitsspeicher", cut: true, ellipsis: "ellipsis" });
    await s.context.close();
  });
});

describe("German at 1280 px", () => {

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

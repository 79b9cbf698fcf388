"use strict";
// Selection, the command bar, the context menu and the actions on processes:
// ending, priority, efficiency mode, running a program, properties and copying.
const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

let browser;
before(async () => { browser = await h.launch(); });
after(() => browser.close());

const machine = {
  processes: [
    h.proc(10, "tolvi"),
    h.proc(20, "firefox", { cpu: 3 }),
    h.proc(21, "firefox", { cpu: 2 }),
    h.proc(22, "firefox", { cpu: 1 }),
    h.proc(30, "bash", { cmd: "bash -l", ppid: 10, cpu: 12.25, mem: 3145728, vmem: 10485760, run: 3725, exe: null }),
    h.proc(1, "systemd", { user: "root", ppid: null }),
  ],
  self: 10,
};
const options = (more = {}) => ({ answers: { sysmon_processes: machine, sysmon_app_windows: { pids: [] } }, ...more, storage: { speed: "paused", ...more.storage } });
const args = (s, cmd) => s.bridge.calls(cmd).map((c) => c.args);
const toast = (s) => s.page.locator("#toast").textContent();
const dialogText = (s) => s.page.evaluate(() => [...document.querySelectorAll("#dlg h2, #dlg p, #dlg button")].map((n) => n.textContent));
const menuItems = (s) => s.page.evaluate(() => [...document.getElementById("ctx").children].map((n) => n.textContent || "—"));
const commandBar = (s) => s.page.evaluate(() => [...document.querySelectorAll("#cmdbar button")].map((b) => b.dataset.cmd + (b.disabled ? " off" : "")));
const pick = (s, key) => s.page.click(`[data-key="${key}"] td:nth-child(3)`);
const menuOn = (s, key) => s.page.click(`[data-key="${key}"] td:nth-child(3)`, { button: "right" });
const choose = (s, text) => s.page.click(`#ctx button:has-text("${text}")`);

describe("selection and command bar", () => {
  it("enables the process commands by what the selection stands for", async () => {
    const s = await h.ready(browser, options());
    const rows = [
      [null, ["runTask", "efficiency off", "endTask off", "endTree off", "props off", "expand", "refresh", "pause"]],
      ["g:a:firefox", ["runTask", "efficiency", "endTask", "endTree off", "props off", "expand", "refresh", "pause"]],
      ["g:a:bash", ["runTask", "efficiency", "endTask", "endTree", "props", "expand", "refresh", "pause"]],
    ];
    for (const [key, bar] of rows) {
      if (key) await pick(s, key);
      assert.deepEqual(await commandBar(s), bar, String(key));
    }
    assert.equal(await s.page.locator("#tProc tr.sel").getAttribute("data-key"), "g:a:bash");
    const pages = [["details", "runTask efficiency endTask endTree props refresh pause"], ["users", "runTask endTask props refresh pause"],
      ["history", "runTask clearHistory refresh pause"], ["performance", "runTask refresh pause"], ["services", "runTask refresh"], ["settings", ""]];
    for (const [page, bar] of pages) {
      await s.page.evaluate((p) => window.__sysmon.go(p), page);
      assert.deepEqual((await commandBar(s)).map((c) => c.replace(" off", "")).join(" "), bar, page);
    }
    await s.context.close();
  });

  it("moves with the arrow keys within the rows and expands to the reading direction", async () => {
    for (const [lang, open, close] of [["en", "ArrowRight", "ArrowLeft"], ["fa", "ArrowLeft", "ArrowRight"]]) {
      const s = await h.ready(browser, options({ storage: { lang } }));
      const sel = () => s.page.evaluate(() => window.__sysmon.st.sel);
      await s.page.keyboard.press("ArrowUp");
      assert.equal(await sel(), "g:a:bash");
      await s.page.keyboard.press("ArrowDown");
      assert.equal(await sel(), "g:a:firefox");
      await s.page.keyboard.press(open);
      assert.equal(await s.page.locator('[data-key="p:20"]').count(), 1, lang);
      await s.page.keyboard.press(close);
      assert.equal(await s.page.locator('[data-key="p:20"]').count(), 0, lang);
      for (let i = 0; i < 6; i++) await s.page.keyboard.press("ArrowDown");
      assert.equal(await sel(), "g:b:systemd");
      await s.context.close();
    }
  });
});

describe("ending processes", () => {
  const cases = [
    ["a group of three where two end", (a) => (a.pid === 21 ? Promise.reject("this process cannot be ended") : { asked: 1, ended: 1 }), "2 process(es) ended."],
    ["a group where nothing ends", () => ({ asked: 1, ended: 0 }),
      "Could not end it — it may belong to the system or another user and need more rights."],
  ];
  for (const [name, answer, notice] of cases) {
    it(name, async () => {
      const s = await h.ready(browser, options());
      s.bridge.answer("sysmon_kill", answer);
      await pick(s, "g:a:firefox");
      await s.page.click('[data-cmd="endTask"]');
      assert.deepEqual(await dialogText(s), ["End «firefox»?", "All 3 processes of this app will end. Unsaved data will be lost.", "Cancel", "End task"]);
      const samples = s.bridge.calls("sysmon_snapshot").length;
      await s.page.keyboard.press("Enter");
      await h.until(async () => (await toast(s)) === notice, "the notice");
      assert.deepEqual(args(s, "sysmon_kill"), [{ pid: 20, tree: false }, { pid: 21, tree: false }, { pid: 22, tree: false }]);
      await h.calls(s.bridge, "sysmon_snapshot", samples + 1);
      assert.equal(await s.page.evaluate(() => window.__sysmon.st.sel), null);
      assert.ok((await commandBar(s)).includes("endTask off"));
      await s.context.close();
    });
  }

  it("asks for the tree with Shift+Delete, ends nothing on Cancel and nothing without a selection", async () => {
    const s = await h.ready(browser, options());
    s.bridge.answer("sysmon_kill", { asked: 2, ended: 2 });
    await s.page.keyboard.press("Delete");
    assert.equal(await s.page.locator("#scrim").isHidden(), true);
    await pick(s, "g:a:bash");
    await s.page.keyboard.press("Delete");
    assert.deepEqual(await dialogText(s), ["End «bash»?", "If an open program is associated with this process, unsaved data will be lost.", "Cancel", "End task"]);
    await s.page.click('#dlg button:text-is("Cancel")');
    await pick(s, "g:a:firefox");
    await s.page.keyboard.press("Shift+Delete");
    assert.deepEqual((await dialogText(s)).slice(1), ["This process and every process it started will end. Unsaved data will be lost.", "Cancel", "End process tree"]);
    await s.page.keyboard.press("Enter");
    await h.until(async () => (await toast(s)) === "6 process(es) ended.", "the notice");
    assert.deepEqual(args(s, "sysmon_kill"), [{ pid: 20, tree: true }, { pid: 21, tree: true }, { pid: 22, tree: true }]);
    await s.context.close();
  });
});

describe("context menu", () => {
  it("offers the single-process items only for one process and stays 6 px inside the window", async () => {
    const s = await h.ready(browser, options());
    await menuOn(s, "g:a:firefox");
    assert.deepEqual(await menuItems(s), ["End task", "—", "Copy name", "—", "Efficiency mode", "Priority: Low", "Priority: Normal", "Priority: High"]);
    await menuOn(s, "g:a:bash");
    assert.deepEqual(await menuItems(s), ["End task", "End process tree", "—", "Copy name", "Copy PID", "Copy command line", "—", "Efficiency mode",
      "Priority: Low", "Priority: Normal", "Priority: High", "—", "Properties"]);
    await s.page.evaluate(() => document.querySelector('[data-key="g:a:bash"] td')
      .dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 1279, clientY: 799 })));
    const box = await s.page.locator("#ctx").boundingBox();
    assert.deepEqual([Math.round(box.x + box.width), Math.round(box.y + box.height)], [1274, 794]);
    await s.page.mouse.click(600, 500);
    assert.equal(await s.page.locator("#ctx").isHidden(), true);
    await s.context.close();
  });

  it("sets the priority of every selected process and says whether any changed", async () => {
    const s = await h.ready(browser, options());
    s.bridge.answer("sysmon_priority", (a) => (a.pid === 22 ? null : Promise.reject("not allowed")));
    await menuOn(s, "g:a:firefox");
    await choose(s, "Priority: High");
    await h.until(async () => (await toast(s)) === "Priority changed.", "the notice");
    assert.deepEqual(args(s, "sysmon_priority"), [20, 21, 22].map((pid) => ({ pid, level: "high" })));
    s.bridge.fail("sysmon_priority", "not allowed");
    await menuOn(s, "g:a:bash");
    await choose(s, "Priority: Low");
    await h.until(async () => (await toast(s)) === "Could not change the priority — more rights may be needed.", "the failure");
    await s.context.close();
  });

  it("asks before efficiency mode only when the option says so", async () => {
    for (const askEff of [true, false]) {
      const s = await h.ready(browser, options({ storage: { opt: { askEff } } }));
      s.bridge.answer("sysmon_priority", null);
      await menuOn(s, "g:a:bash");
      await choose(s, "Efficiency mode");
      if (askEff) {
        assert.deepEqual(await dialogText(s), ["Turn on efficiency mode for «bash»?",
          "Its priority is lowered so everything else stays smooth. If it becomes slow, set it back to normal.", "Cancel", "Efficiency mode"]);
        assert.equal(s.bridge.calls("sysmon_priority").length, 0);
        await s.page.keyboard.press("Enter");
      } else {
        assert.equal(await s.page.locator("#scrim").isHidden(), true);
      }
      await h.calls(s.bridge, "sysmon_priority", 1);
      assert.deepEqual(args(s, "sysmon_priority"), [{ pid: 30, level: "efficiency" }]);
      await s.context.close();
    }
  });
});

describe("run, properties and copy", () => {
  it("runs the typed text, shows the command's error and minimizes after a start when asked", async () => {
    const cases = [[true, null, ["minimize"], null], [false, null, [], null], [true, "empty", [], "empty"]];
    for (const [minimizeOnUse, failure, ops, notice] of cases) {
      const s = await h.ready(browser, options({ storage: { opt: { minimizeOnUse } } }));
      if (failure) s.bridge.fail("sysmon_run", failure);
      else s.bridge.answer("sysmon_run", null);
      await s.page.keyboard.press("Control+n");
      await s.page.clock.runFor(30);
      assert.deepEqual(await s.page.evaluate(() => [document.activeElement.id, document.activeElement.dir]), ["runIn", "ltr"]);
      if (!failure) await s.page.keyboard.type("xterm -e top");
      await s.page.keyboard.press("Enter");
      await h.calls(s.bridge, "sysmon_run", 1);
      await h.settle(s.page);
      assert.deepEqual(args(s, "sysmon_run"), [{ cmd: failure ? "" : "xterm -e top" }]);
      assert.deepEqual(args(s, "tolvi_window_ctl").map((a) => a.op), ops);
      if (notice) assert.equal(await toast(s), notice);
      await s.context.close();
    }
  });

  it("opens Properties on a double click of a one-process group and copies its command line", async () => {
    const s = await h.ready(browser, options());
    await s.context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: "http://localhost" });
    await s.page.dblclick('[data-key="g:a:bash"] td:nth-child(3)');
    const facts = await s.page.evaluate(() => [document.getElementById("dlg").className, document.querySelector("#dlg h2").textContent,
      ...[...document.querySelectorAll("#dlg dd")].map((d) => d.previousElementSibling.textContent + "=" + d.textContent)]);
    const { when } = await s.page.evaluate(() => ({ when: window.__sysmon.when(1767150000) }));
    assert.deepEqual(facts, ["dialog wide", "bash", "PID=30", "Parent PID=10 (tolvi)", "Status=Waiting", "User name=sara", "CPU=12.3%",
      "Memory=3.0 MB", "Virtual memory=10.0 MB", "Started=" + when, "Running for=01:02:05", "Image path=—", "Command line=bash -l"]);
    await s.page.click('#dlg button:text-is("Copy command line")');
    await h.until(async () => (await toast(s)) === "Copied.", "the notice");
    assert.equal(await s.page.evaluate(() => navigator.clipboard.readText()), "bash -l");
    assert.equal(await s.page.locator("#scrim").isHidden(), true);
    await s.context.close();
  });

  it("copies through the document's copy command when there is no clipboard", async () => {
    const s = await h.ready(browser, options());
    await s.page.evaluate(() => {
      Object.defineProperty(Navigator.prototype, "clipboard", { configurable: true, get: () => undefined });
      window.copies = [];
      document.execCommand = (name) => {
        window.copies.push([name, document.activeElement.value]);
        return true;
      };
    });
    await menuOn(s, "g:a:firefox");
    await choose(s, "Copy name");
    assert.equal(await toast(s), "Copied.");
    assert.deepEqual(await s.page.evaluate(() => [window.copies, document.querySelectorAll("textarea").length]), [[["copy", "firefox"]], 0]);
    await s.context.close();
  });
});

"use strict";
// The Services and Startup apps lists: loading, one-object answers, failures,
// state words, filtering and sorting.
const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

let browser;
before(async () => { browser = await h.launch(); });
after(() => browser.close());

const view = (s, page) => s.page.evaluate((p) => window.__sysmon.go(p), page);
const texts = async (s, id) => (await h.rows(s.page, id)).map((r) => r.slice(1));
async function search(s, q) {
  await s.page.fill("#q", q);
  await s.page.clock.runFor(120);
}

describe("services", () => {
  it("reads the list on the first visit only, with a loading row until it answers, and again on Refresh", async () => {
    const s = await h.ready(browser, { storage: { speed: "paused" }, setup: (b) => b.hold("sysmon_services") });
    assert.equal(s.bridge.calls("sysmon_services").length, 0);
    await view(s, "services");
    await h.calls(s.bridge, "sysmon_services", 1);
    assert.deepEqual(await texts(s, "tServices"), [["Reading…"]]);
    s.bridge.release("sysmon_services", h.fixture("services"));
    await h.until(async () => (await texts(s, "tServices")).length === 7, "the list");
    await view(s, "processes");
    await view(s, "services");
    await h.settle(s.page);
    assert.equal(s.bridge.calls("sysmon_services").length, 1);
    s.bridge.answer("sysmon_services", { services: { DisplayName: "Only", Name: "only.service", StartType: "enabled", Status: "active (running)" } });
    await s.page.click('[data-cmd="refresh"]');
    await h.until(async () => (await texts(s, "tServices")).length === 1, "the reloaded list");
    assert.deepEqual(await texts(s, "tServices"), [["only.service", "Only", "Running", "enabled"]]);
    assert.equal(s.bridge.calls("sysmon_snapshot").length, 2);
    assert.equal(await s.page.locator('[data-cmd="pause"]').count(), 0);
    await s.context.close();
  });

  it("reads state words and start kinds, with the raw state as tooltip", async () => {
    const s = await h.ready(browser, { storage: { speed: "paused", page: "services" } });
    await h.until(async () => (await texts(s, "tServices")).length === 7, "the list");
    assert.deepEqual(await texts(s, "tServices"), [
      ["bootdrv", "Boot driver", "Other", "Boot"],
      ["cups.service", "CUPS Scheduler", "Stopped", "Disabled"],
      ["dbus.service", "D-Bus System Message Bus", "Running", "Manual"],
      ["Spooler", "Print spooler", "Running", "Automatic"],
      ["ssh.service", "OpenBSD Secure Shell server", "Running", "Automatic"],
      ["systemd-timesyncd.service", "Network Time Synchronization", "Stopped", "Disabled"],
      ["wuauserv", "Windows Update", "Stopped", "Manual"],
    ]);
    assert.deepEqual(await s.page.evaluate(() => { const c = document.querySelector("#tServices tbody tr").cells[2]; return [c.title, c.className]; }),
      ["StartPending", "stat-stop"]);
    await s.page.click('#tServices th[data-sort="state"]');
    assert.deepEqual((await texts(s, "tServices")).map((r) => r[2]), ["Other", "Running", "Running", "Running", "Stopped", "Stopped", "Stopped"]);
    await search(s, "SCHED");
    assert.deepEqual((await texts(s, "tServices")).map((r) => r[0]), ["cups.service"]);
    await search(s, "nothing");
    assert.deepEqual(await texts(s, "tServices"), [["Nothing found."]]);
    await s.context.close();
  });

  it("shows that the list could not be read when the command fails or answers nothing", async () => {
    for (const setup of [(b) => b.fail("sysmon_services", "busy"), (b) => b.answer("sysmon_services", { services: [] }), (b) => b.answer("sysmon_services", {})]) {
      const s = await h.ready(browser, { storage: { speed: "paused", page: "services" }, setup });
      await h.until(async () => (await texts(s, "tServices"))[0][0] !== "Reading…", "the answer");
      assert.deepEqual(await texts(s, "tServices"), [["The list of services could not be read."]]);
      await s.context.close();
    }
  });
});

describe("startup apps", () => {
  it("shows each entry's state, one object as one row, and the none text for failures and empty filters", async () => {
    const s = await h.ready(browser, { storage: { speed: "paused", page: "startup" } });
    await h.until(async () => (await texts(s, "tStartup")).length === 3, "the list");
    assert.deepEqual(await texts(s, "tStartup"), [
      ["Blueman Applet", "/usr/bin/blueman-applet", "/etc/xdg/autostart/blueman.desktop", "Disabled"],
      ["Nextcloud", "/usr/bin/nextcloud --background", "/home/sara/.config/autostart/nextcloud.desktop", "Enabled"],
      ["Steam", "C:\\Program Files\\Steam\\steam.exe -silent", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Enabled"],
    ]);
    await s.page.click('#tStartup th[data-sort="enabled"]');
    assert.deepEqual((await texts(s, "tStartup")).map((r) => r[3]), ["Disabled", "Enabled", "Enabled"]);
    await search(s, "steam.exe");
    assert.deepEqual((await texts(s, "tStartup")).map((r) => r[0]), ["Steam"]);
    await search(s, "nothing");
    assert.deepEqual(await texts(s, "tStartup"), [["No startup apps found."]]);

    s.bridge.answer("sysmon_startup", { startup: { Command: "x", Location: "y", Name: "Only", User: "sara" } });
    await search(s, "");
    await s.page.click('[data-cmd="refresh"]');
    await h.until(async () => (await texts(s, "tStartup")).length === 1, "one entry");
    assert.deepEqual(await texts(s, "tStartup"), [["Only", "x", "y", "Enabled"]]);
    s.bridge.fail("sysmon_startup", "busy");
    await s.page.click('[data-cmd="refresh"]');
    await h.until(async () => (await texts(s, "tStartup"))[0][0] === "No startup apps found.", "the failure");
    await s.context.close();
  });
});

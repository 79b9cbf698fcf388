"use strict";
// Runs the real web/ files in Debian's chromium with a stand-in command bridge.
// Pages are served on http://localhost (a secure context) through request routing,
// so no server or network is involved.
const fs = require("node:fs");
const path = require("node:path");
const { chromium } = require("playwright-core");
const { assetTable } = require("./asset_list.js");

const WEB = path.join(__dirname, "..", "..", "web");
const FIXTURES = path.join(__dirname, "fixtures");
const ORIGIN = "http://localhost";
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml", ".woff2": "font/woff2", ".png": "image/png" };
const ASSETS = assetTable(WEB);
// A fixed local time, so dates and the fake clock read the same in every run.
const START = Date.UTC(2026, 11, 31, 8, 0, 0);

function fixture(name) {
  return JSON.parse(fs.readFileSync(path.join(FIXTURES, name + ".json"), "utf8"));
}

function launch() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
}

// The recorded answers every sample needs; a test replaces what it looks at.
function defaultAnswers() {
  return {
    sysmon_snapshot: fixture("snapshot"),
    sysmon_processes: fixture("processes"),
    sysmon_gpus: fixture("gpus"),
    sysmon_app_windows: fixture("app_windows"),
    sysmon_services: fixture("services"),
    sysmon_startup: fixture("startup"),
    tolvi_app_ready: null,
    tolvi_window_ctl: null,
  };
}

// Answers commands from Node: a value, a function of (args, n) giving one (or
// a promise of one, whose rejection is the failure text), a failure with a
// plain string, or a held call that answers when released.
// Values travel as JSON text and are parsed in the page, as the shell's replies
// are, so names such as "__proto__" arrive as own keys.
class Bridge {
  constructor(answers) {
    this.rules = new Map();
    this.log = [];
    this.held = [];
    for (const [cmd, v] of Object.entries(answers)) this.answer(cmd, v);
  }
  answer(cmd, value) {
    this.rules.set(cmd, { value });
  }
  fail(cmd, text) {
    this.rules.set(cmd, { error: text });
  }
  hold(cmd) {
    this.rules.set(cmd, { hold: true });
  }
  release(cmd, value) {
    const waiting = this.held.filter((h) => h.cmd === cmd);
    this.held = this.held.filter((h) => h.cmd !== cmd);
    for (const h of waiting) h.resolve({ ok: true, v: JSON.stringify(value ?? null) });
  }
  calls(cmd) {
    return this.log.filter((c) => c.cmd === cmd);
  }
  handle(cmd, args, at, wall) {
    const n = this.calls(cmd).length;
    this.log.push({ cmd, args, at, wall });
    const rule = this.rules.get(cmd);
    if (!rule) return { ok: false, e: `Command ${cmd} not found` };
    if (rule.error !== undefined) return { ok: false, e: rule.error };
    if (rule.hold) return new Promise((resolve) => this.held.push({ cmd, resolve }));
    if (typeof rule.value !== "function") return { ok: true, v: JSON.stringify(rule.value ?? null) };
    return Promise.resolve(rule.value(args, n)).then((v) => ({ ok: true, v: JSON.stringify(v ?? null) }), (e) => ({ ok: false, e }));
  }
}

function installBridge({ boot, language }) {
  if (boot !== undefined) window.__TL_BOOT_LANG = boot;
  if (language !== undefined) Object.defineProperty(Navigator.prototype, "language", { get: () => language });
  window.__TL_IPC__ = {
    invoke(cmd, args) {
      return window.__standin(cmd, args === undefined ? null : args, performance.now(), Date.now())
        .then((r) => (r.ok ? JSON.parse(r.v) : Promise.reject(r.e)));
    },
  };
}

async function route(context) {
  await context.route(ORIGIN + "/**", (r) => {
    const url = new URL(r.request().url());
    if (url.pathname === "/blank") return r.fulfill({ status: 200, contentType: "text/html", body: "<!doctype html><title>blank</title>" });
    const files = (ASSETS.get(url.pathname) ?? [url.pathname.replace(/^\/+/, "")]).map((name) => path.join(WEB, name));
    if (files.some((file) => !file.startsWith(WEB + path.sep) || !fs.existsSync(file))) return r.fulfill({ status: 404, body: "" });
    const body = Buffer.concat(files.map((file) => fs.readFileSync(file)));
    return r.fulfill({ status: 200, contentType: TYPES[path.extname(url.pathname)] ?? "application/octet-stream", body });
  });
}

// Opens the page in a new context. storage: setting name → value (JSON-encoded)
// or {raw: text}; native false leaves the bridge out, as in a plain browser;
// language replaces the web view's preferred language; setup(bridge) sets the
// stand-in's rules before the page loads.
async function open(browser, options = {}) {
  const { locale = "en-GB", colorScheme = "light", boot, language, storage = {}, native = true, viewport = { width: 1280, height: 800 }, timezoneId = "UTC" } = options;
  const bridge = new Bridge({ ...defaultAnswers(), ...(options.answers ?? {}) });
  if (options.setup) options.setup(bridge);
  const context = await browser.newContext({ locale, timezoneId, colorScheme, viewport, deviceScaleFactor: 1 });
  await route(context);
  if (native) {
    await context.exposeBinding("__standin", (_source, cmd, args, at, wall) => bridge.handle(cmd, args, at, wall));
    await context.addInitScript(installBridge, { boot, language });
  }
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e));
  await page.clock.install({ time: START });
  await page.goto(ORIGIN + "/blank");
  await page.evaluate((items) => {
    localStorage.clear();
    for (const [name, v] of Object.entries(items)) {
      localStorage.setItem("tl.sysmon." + name, v && typeof v === "object" && "raw" in v ? v.raw : JSON.stringify(v));
    }
  }, storage);
  await page.clock.pauseAt(START + 1000);
  await page.goto(ORIGIN + "/index.html");
  return { page, context, bridge, errors };
}

async function until(check, what, ms = 5000) {
  const end = Date.now() + ms;
  for (;;) {
    if (await check()) return;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await new Promise((r) => setTimeout(r, 10));
  }
}

// Waits until the bridge has seen n calls of cmd.
function calls(bridge, cmd, n) {
  return until(() => bridge.calls(cmd).length >= n, `${n} calls of ${cmd}`);
}

// Lets every call and answer already under way reach the other side.
async function settle(page) {
  for (let i = 0; i < 4; i++) {
    await page.evaluate(() => new Promise((r) => queueMicrotask(r)));
    await new Promise((r) => setTimeout(r, 15));
  }
}

// Opens the page and lets the first sample and the one 400 ms after it finish,
// so a test starts from a page that samples only on its timer.
async function ready(browser, options) {
  const s = await open(browser, options);
  await calls(s.bridge, "tolvi_app_ready", 1);
  await settle(s.page);
  await s.page.clock.runFor(400);
  await calls(s.bridge, "sysmon_snapshot", 2);
  await idle(s.page);
  return s;
}

// Waits until no sample is in flight.
function idle(page) {
  return until(async () => !(await page.evaluate(() => window.__sysmon.st.busy)), "the sample to finish");
}

// Takes one sample with F5 and waits until it is handled.
async function sample(s) {
  const n = s.bridge.calls("sysmon_snapshot").length;
  await s.page.keyboard.press("F5");
  await calls(s.bridge, "sysmon_snapshot", n + 1);
  await idle(s.page);
}

// The rows of a table as drawn (its spacer rows left out): each row's key (or
// its class when it has none) followed by its cells' texts.
function rows(page, id) {
  return page.evaluate((table) => [...document.querySelectorAll(`#${table} tbody tr:not(.pad)`)]
    .map((tr) => [tr.dataset.key ?? tr.className, ...[...tr.cells].map((c) => c.textContent)]), id);
}

// A process record with quiet defaults.
function proc(pid, name, more = {}) {
  return { cmd: "/usr/bin/" + name, cpu: 0, exe: "/usr/bin/" + name, mem: 0, name, pid, ppid: 1, read: 0, run: 10, start: 1767150000,
    status: "sleeping", user: "sara", vmem: 0, written: 0, ...more };
}

module.exports = { launch, open, ready, idle, sample, calls, settle, until, fixture, rows, proc, START };

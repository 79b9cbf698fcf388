// The bridge script as a page script in headless chromium, over a stand-in of
// the shell's page interface. Pages of every origin are served by request
// interception, so no network is used.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import harness from "./harness.js";

const MAKER = "tolvi.test";
const START = "https://panel.tolvi.test/app/system-monitor?standalone=1&sv=1.0.0.8";
const bridge = readFileSync(new URL("../../src/main/bridge.js", import.meta.url), "utf8")
  .replaceAll("@MAKER_DOMAIN@", MAKER)
  .replaceAll("@PANEL_ORIGIN@", "https://panel.tolvi.test")
  .replaceAll("@SECOND_ORIGIN@", "https://play.tolvi-games.test");
const standIn = readFileSync(new URL("./bridge/stand_in.js", import.meta.url), "utf8");

let browser;
before(async () => {
  browser = await harness.launch();
});
after(async () => browser && browser.close());

function htmlFor(url) {
  const u = new URL(url);
  let body = "";
  if (u.searchParams.has("manual")) body += '<meta name="tolvi-splash" content="manual">';
  if (u.searchParams.has("later-manual")) {
    body += '<meta name="tolvi-splash" content="auto"><meta name="tolvi-splash" content="manual">';
  }
  const frame = u.searchParams.get("frame");
  if (frame) body += `<iframe src="${frame}"></iframe>`;
  if (u.searchParams.has("sandboxed")) body += '<iframe sandbox="allow-scripts" srcdoc="<p>s</p>"></iframe>';
  return `<!doctype html><meta charset="utf-8"><title>page</title>${body}`;
}

// Opens a page whose top frame gets the stand-in and the bridge script, the
// way a panel window's start-of-document script runs them.
async function open(url, { config = {}, panelUrl = START, before = "", twice = false } = {}) {
  const context = await browser.newContext();
  await context.route("**/*", (route) =>
    route.fulfill({ status: 200, contentType: "text/html", body: htmlFor(route.request().url()) }));
  const script = [
    `window.__standInConfig = ${JSON.stringify(config)};`,
    before,
    standIn,
    `window.__TL_PANEL_URL = ${JSON.stringify(panelUrl)};`,
    bridge,
    twice ? bridge : "",
  ].join("\n");
  await context.addInitScript({ content: `if (window.top === window) {\n${script}\n}` });
  const page = await context.newPage();
  await page.goto(url);
  return { page, close: () => context.close() };
}

async function post(page, messages) {
  await page.evaluate(async (list) => {
    for (const m of list) window.postMessage(m, "*");
    await window.__settle();
  }, messages);
}

const calls = (page, cmd) => page.evaluate((c) => window.__calls.filter((x) => x.cmd === c), cmd);
const pongs = (page) => page.evaluate(() => window.__messages.filter((m) => m.data && m.data.type === "tolvi.tts.pong"));

test("speak messages are shaped as the shell's speech command expects", async () => {
  const { page, close } = await open(START, { config: { tts_available: { value: true } } });
  await post(page, [{ type: "tolvi.tts.ping" }]);
  const cases = [
    [{ text: "hello", rate: 0 }, { text: "hello", lang: "fa-IR", rate: 1 }],
    [{ text: "hello", rate: 3 }, { text: "hello", lang: "fa-IR", rate: 1 }],
    [{ text: "hello", rate: 2, lang: "de" }, { text: "hello", lang: "de", rate: 2 }],
    [{ text: "hello", rate: 0.5, lang: 7 }, { text: "hello", lang: "fa-IR", rate: 0.5 }],
    [{ text: "hello", rate: "1.5" }, { text: "hello", lang: "fa-IR", rate: 1 }],
    [{ text: "  padded\n" }, { text: "padded", lang: "fa-IR", rate: 1 }],
    [{ text: "x".repeat(500) }, { text: "x".repeat(400), lang: "fa-IR", rate: 1 }],
    [{ text: "y".repeat(399) + "  z" }, { text: "y".repeat(399), lang: "fa-IR", rate: 1 }],
    [{ text: "   \t " }, null],
    [{ text: 42 }, null],
    [{}, null],
  ];
  for (const [fields, expected] of cases) {
    await page.evaluate(() => { window.__calls.length = 0; });
    await post(page, [{ type: "tolvi.tts.speak", ...fields }]);
    const spoken = await calls(page, "tts_speak");
    assert.deepEqual(spoken.map((c) => c.args), expected ? [expected] : [], JSON.stringify(fields));
  }
  await close();
});

test("only trusted origins reach the speech commands", async () => {
  const cases = [
    ["https://panel.tolvi.test", true],
    ["https://tolvi.test", true],
    ["https://deep.sub.tolvi.test", true],
    ["http://localhost:8080", true],
    ["http://127.0.0.1", true],
    ["https://evil.example", false],
    ["https://tolvi.test.evil.example", false],
    ["https://eviltolvi.test", false],
  ];
  for (const [origin, trusted] of cases) {
    const frameUrl = `${origin}/frame`;
    const { page, close } = await open(`https://panel.tolvi.test/app/system-monitor?frame=${encodeURIComponent(frameUrl)}`,
      { config: { tts_available: { value: true } } });
    await post(page, [{ type: "tolvi.tts.ping" }]);
    const frame = page.frames().find((f) => f.url() === frameUrl);
    await frame.evaluate(() => parent.postMessage({ type: "tolvi.tts.speak", text: "from frame" }, "*"));
    await page.waitForTimeout(50);
    await post(page, []);
    const spoken = await calls(page, "tts_speak");
    assert.equal(spoken.length === 1, trusted, origin);
    await close();
  }
});

test("a pong goes back to the asking frame, and to any origin only for an opaque one", async () => {
  const frameUrl = "https://games.tolvi.test/frame";
  const { page, close } = await open(`https://panel.tolvi.test/app/system-monitor?frame=${encodeURIComponent(frameUrl)}&sandboxed`,
    { config: { tts_available: { value: true } } });
  await post(page, [{ type: "tolvi.tts.ping" }]);
  const frame = page.frames().find((f) => f.url() === frameUrl);
  const answer = await frame.evaluate(() => new Promise((resolve) => {
    addEventListener("message", (e) => resolve({ data: e.data, origin: e.origin }));
    parent.postMessage({ type: "tolvi.tts.ping" }, "*");
  }));
  assert.deepEqual(answer, { data: { type: "tolvi.tts.pong" }, origin: "https://panel.tolvi.test" });

  // A sandboxed frame's "null" origin is not the page's own, so it is ignored.
  const sandboxed = page.frames().find((f) => f.parentFrame() && f.url() !== frameUrl);
  await sandboxed.waitForLoadState();
  await sandboxed.evaluate(() => parent.postMessage({ type: "tolvi.tts.speak", text: "sandboxed" }, "*"));
  await page.waitForTimeout(50);
  await post(page, []);
  assert.deepEqual(await calls(page, "tts_speak"), []);
  await close();

  // On a page whose own origin is opaque the same origin is trusted and the
  // pong is posted with the target "*".
  const opaque = await open("data:text/html,<title>opaque</title>", { config: { tts_available: { value: true } } });
  await post(opaque.page, [{ type: "tolvi.tts.ping" }]);
  assert.equal((await pongs(opaque.page)).length, 1);
  await opaque.close();
});

test("nothing is spoken or answered until the probe found speech", async () => {
  const { page, close } = await open(START, { config: { tts_available: "pending" } });
  await post(page, [{ type: "tolvi.tts.ping" }, { type: "tolvi.tts.stop" }, { type: "tolvi.tts.speak", text: "dropped" }]);
  assert.deepEqual(await pongs(page), []);
  await page.evaluate(() => window.__release(true));
  await post(page, []);
  assert.equal((await pongs(page)).length, 1, "only the ping that started the probe is answered");
  assert.deepEqual(await calls(page, "tts_speak"), []);
  assert.deepEqual(await calls(page, "tts_stop"), []);
  await post(page, [{ type: "tolvi.tts.stop" }]);
  assert.deepEqual((await calls(page, "tts_stop")).map((c) => c.args), [{}]);
  assert.equal((await calls(page, "tts_available")).length, 1);
  await close();

  for (const config of [{ tts_available: { value: false } }, { tts_available: { reject: "nope" } }, { noGlobal: true }]) {
    const run = await open(START, { config });
    await post(run.page, [{ type: "tolvi.tts.ping" }]);
    await post(run.page, [{ type: "tolvi.tts.ping" }, { type: "tolvi.tts.speak", text: "x" }, { type: "tolvi.tts.stop" }]);
    assert.deepEqual(await pongs(run.page), [], JSON.stringify(config));
    assert.deepEqual(await calls(run.page, "tts_speak"), [], JSON.stringify(config));
    assert.deepEqual(await calls(run.page, "tts_stop"), [], JSON.stringify(config));
    await run.close();
  }
});

test("the launcher guard decides where a panel window belongs", async () => {
  const { page, close } = await open("https://panel.tolvi.test/app/system-monitor/seed");
  const p = "https://panel.tolvi.test";
  const cases = [
    [START, `${p}/`, "", START],
    [START, `${p}`, "", START],
    [START, `${p}/index.html`, "", START],
    [START, `${p}/index.htm`, "", START],
    [START, `${p}/home`, "", START],
    [START, `${p}/home/x`, "", ""],
    [START, `${p}/app/system-monitor`, "", ""],
    [START, `${p}/app/system-monitor/x`, "", ""],
    [START, `${p}/app/system-monitorx`, "", ""],
    [START, `${p}/?next=/a`, "", ""],
    [START, `${p}/?login`, "", ""],
    [START, `${p}/?ticket=1&x=2`, "", ""],
    [START, `${p}/?other=1`, "", START],
    [START, `${p}/app/other`, `${p}/index.html`, START],
    [START, `${p}/app/other`, `${p}/app/other2`, ""],
    [START, `${p}/app/other`, "https://evil.example/", ""],
    [START, `${p}/app/other`, "not an address", ""],
    [START, "https://evil.example/", "", ""],
    [START, "https://panel.tolvi.test:8443/", "", ""],
    [START, "http://panel.tolvi.test/", "", ""],
    [`${p}/app/browser`, `${p}/`, "", ""],
    [`${p}/app/browser/x`, `${p}/`, "", ""],
    [`${p}/`, `${p}/`, "", ""],
    [`${p}/app/`, `${p}/`, "", ""],
    ["not an address", `${p}/`, "", ""],
    [START, "not an address", "", ""],
    ["tolvi://localhost/app/x", "tolvi://localhost/", "", ""],
  ];
  for (const [start, here, referrer, expected] of cases) {
    const got = await page.evaluate(([s, h, r]) => window.__tlScopeTarget(s, h, r), [start, here, referrer]);
    assert.equal(got, expected, JSON.stringify([start, here, referrer]));
  }
  await close();
});

const bounceRecord = (page) => page.evaluate(() => JSON.parse(sessionStorage.getItem("tolvi.scope.bounce")));

test("a bounce to the start address is limited within 15 seconds", async () => {
  const cases = [
    [null, START, 1],
    [{ n: 2, age: 1000 }, START, 3],
    [{ n: 3, age: 1000 }, "https://panel.tolvi.test/", 3],
    [{ n: 3, age: 16000 }, START, 1],
    [{ n: "3", age: 1000 }, START, 1],
  ];
  for (const [seed, landing, count] of cases) {
    const { page, close } = await open("https://panel.tolvi.test/app/system-monitor/seed");
    if (seed) {
      await page.evaluate(({ n, age }) =>
        sessionStorage.setItem("tolvi.scope.bounce", JSON.stringify({ n, t: Date.now() - age })), seed);
    }
    await page.goto("https://panel.tolvi.test/");
    await page.waitForURL(landing);
    assert.equal((await bounceRecord(page)).n, count, JSON.stringify(seed));
    await close();
  }
});

test("without session storage the bounce is counted in the address", async () => {
  const noStorage = 'Object.defineProperty(window, "sessionStorage", { get() { throw new Error("denied"); } });';
  const cases = [
    ["https://panel.tolvi.test/", "1"],
    ["https://panel.tolvi.test/?tlb=1", "2"],
    ["https://panel.tolvi.test/?tlb=2", null],
  ];
  for (const [here, counted] of cases) {
    const { page, close } = await open(here, { before: noStorage });
    if (counted) {
      const expected = new URL(START);
      expected.searchParams.set("tlb", counted);
      await page.waitForURL(expected.href);
    } else {
      await page.waitForTimeout(300);
      assert.equal(page.url(), here);
    }
    await close();
  }
});

test("a second run of the script adds no listener and no redirect", async () => {
  const { page, close } = await open("https://panel.tolvi.test/", { config: { tts_available: { value: true } }, twice: true });
  await page.waitForURL(START);
  assert.equal((await bounceRecord(page)).n, 1);
  await post(page, [{ type: "tolvi.tts.ping" }]);
  await post(page, [{ type: "tolvi.tts.speak", text: "once" }]);
  assert.equal((await calls(page, "tts_speak")).length, 1);
  assert.equal((await pongs(page)).length, 1);
  await close();
});

test("the page announces readiness unless it does so itself", async () => {
  const hidden = [
    'Object.defineProperty(Document.prototype, "hidden", { get() { return true; } });',
    "window.requestAnimationFrame = function () { return 0; };",
  ].join("\n");
  const cases = [
    ["https://panel.tolvi.test/app/system-monitor", "", true],
    ["https://panel.tolvi.test/app/system-monitor", hidden, true],
    ["https://panel.tolvi.test/app/system-monitor?manual", "", false],
    ["https://panel.tolvi.test/app/system-monitor?later-manual", "", false],
  ];
  for (const [url, before, announced] of cases) {
    const { page, close } = await open(url, { before, config: { tolvi_app_ready: { reject: "ready: not the application's own page" } } });
    await page.waitForTimeout(600);
    const ready = await calls(page, "tolvi_app_ready");
    assert.equal(ready.length, announced ? 1 : 0, `${url} ${before ? "hidden" : ""}`);
    await close();
  }
});

test("the catalogue bridge answers only its own page's marked messages", async () => {
  const replies = (page) => page.evaluate(() => window.__messages.filter((m) => m.data && m.data.tolviQuarnReply === 1).map((m) => m.data));
  const plain = await open("https://panel.tolvi.test/app/quarn-desktopx");
  await post(plain.page, [{ tolviQuarn: 1, op: "hello" }]);
  assert.deepEqual(await replies(plain.page), []);
  await plain.close();

  const { page, close } = await open("https://panel.tolvi.test/app/quarn-desktop/list", {
    config: {
      tolvi_quarn_installed: { value: [{ id: "chess" }] },
      tolvi_quarn_launch: { reject: "not installed" },
    },
  });
  await post(page, [
    { tolviQuarn: "1", op: "hello" },
    { tolviQuarn: 1, op: "unknown" },
    { tolviQuarn: 1, op: "hello" },
    { tolviQuarn: 1, op: "installed", id: 4 },
    { tolviQuarn: 1, op: "launch", id: 5, path: "/opt/x" },
  ]);
  await post(page, []);
  const got = await replies(page);
  assert.deepEqual(got, [
    { tolviQuarnReply: 1, op: "hello", ok: true },
    { tolviQuarnReply: 1, op: "hello", ok: true },
    { tolviQuarnReply: 1, op: "installed", id: 4, apps: [{ id: "chess" }] },
    { tolviQuarnReply: 1, op: "launched", id: 5, error: "not installed" },
  ]);
  assert.equal(Object.keys(got[0])[0], "tolviQuarnReply");
  assert.deepEqual((await calls(page, "tolvi_quarn_launch")).map((c) => c.args), [{ path: "/opt/x" }]);
  await close();
});

// The page interface script in the page's world and the program's own world's script
// in an isolated world of its own, as the shell runs them, in headless chromium over a
// recording message handler: page scripts that hook prototypes, globals or events
// before a call never see the run's invoke key, and the call still goes through.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import harness from "./harness.js";

const KEY = "KEY-0123456789abcdef";
const WORLD = "tlipc-world";
const source = (name) => readFileSync(new URL(`../../src/framework/${name}`, import.meta.url), "utf8");
const pageInterface = source("page_interface.js");
const callWorld = source("call_world.js")
  .replace("@INVOKE_KEY@", KEY)
  .replace("@MAX_MESSAGE_LENGTH@", String(64 * 1024 * 1024))
  .replace("@MESSAGE_TOO_LARGE_TEXT@", "the command message is too large");

// Stands in for WebKit's message handler, in the program's world alone: keeps each message text, answers null.
const handler = `
  window.__posted = [];
  window.webkit = { messageHandlers: { tlipc: { postMessage(text) {
    window.__posted.push(text);
    return Promise.resolve('{"ok":true,"v":null}');
  } } } };
`;

// What a hook in the page saw, as text, without setting or serialising anything itself.
const recorder = `
  window.__leaks = [];
  window.__dump = (value) => {
    if (value === null || (typeof value !== "object" && typeof value !== "function")) return "" + value;
    return Object.getOwnPropertyNames(value)
      .map((name) => name + "=" + Object.getOwnPropertyDescriptor(value, name).value)
      .join(",") + (typeof value === "function" ? Function.prototype.toString.call(value) : "");
  };
`;

let browser;
before(async () => {
  browser = await harness.launch();
});
after(async () => browser && browser.close());

const HOSTILE = {
  "Object.prototype.toJSON": `Object.defineProperty(Object.prototype, "toJSON", { configurable: true,
      value() { window.__leaks.push(window.__dump(this)); return this; } });`,
  "a replaced JSON.stringify": `const own = JSON.stringify;
      JSON.stringify = function (value) { window.__leaks.push(window.__dump(value)); return own.apply(JSON, arguments); };`,
  "setters on Object.prototype": `for (const name of ["a", "b", "c", "h", "k"]) {
      Object.defineProperty(Object.prototype, name, { configurable: true,
        set(v) { window.__leaks.push(window.__dump(this), window.__dump(v)); }, get() { return undefined; } }); }`,
  "String.prototype.toJSON": `String.prototype.toJSON = function () { window.__leaks.push(window.__dump(this)); return "" + this; };`,
  "replaced String and Promise": `const OwnPromise = Promise;
      window.String = function (v) { window.__leaks.push(window.__dump(v)); return "" + v; };
      window.Promise = function (run) { window.__leaks.push(window.__dump(run)); return new OwnPromise(run); };
      OwnPromise.resolve = function (v) { window.__leaks.push(window.__dump(v)); return new OwnPromise((r) => r(v)); };`,
};
// Every field the engine reads from a property descriptor, and the one it reads from
// each value a promise settles with: a getter for it on Object.prototype sees those objects.
for (const name of ["configurable", "enumerable", "writable", "value", "get", "set", "then"]) {
  HOSTILE[`a getter for ${name} on Object.prototype`] = `Object.defineProperty(Object.prototype, "${name}", {
      configurable: true, get() { window.__leaks.push(window.__dump(this)); return undefined; } });`;
}
HOSTILE["a replaced dispatchEvent, addEventListener and CustomEvent"] = `const dispatch = EventTarget.prototype.dispatchEvent;
      EventTarget.prototype.dispatchEvent = function (e) { window.__leaks.push(window.__dump(e), window.__dump(e.detail)); return dispatch.call(this, e); };
      const listen = EventTarget.prototype.addEventListener;
      EventTarget.prototype.addEventListener = function (n, f) { window.__leaks.push(window.__dump(f)); return listen.apply(this, arguments); };
      const OwnEvent = CustomEvent;
      window.CustomEvent = function (n, init) { window.__leaks.push(window.__dump(init)); return new OwnEvent(n, init); };`;
HOSTILE["a getter for detail on CustomEvent.prototype"] = `const own = Object.getOwnPropertyDescriptor(CustomEvent.prototype, "detail").get;
    Object.defineProperty(CustomEvent.prototype, "detail", { configurable: true,
      get() { const d = own.call(this); window.__leaks.push(window.__dump(d)); return d; } });`;
HOSTILE["listeners for every call and answer crossing"] = `for (const name of ["tlipc-call", "tlipc-answer", "tlipc-ready"]) {
      window.addEventListener(name, (e) => window.__leaks.push(window.__dump(e.detail)), true); }`;
HOSTILE["a getter for the promise's constructor and species"] = `for (const target of [Promise.prototype, Object.prototype]) {
      Object.defineProperty(target, "constructor", { configurable: true,
        get() { window.__leaks.push(window.__dump(this)); return Promise; } }); }
    Object.defineProperty(Promise, Symbol.species, { configurable: true,
      get() { window.__leaks.push(window.__dump(this)); return Promise; } });`;

// A page of its own in a fresh context: the page interface in its world (then the script
// given, as a window's own script runs), the program's script and the stand-in handler in an
// isolated world; answers the page and the messages posted so far.
async function openPage(ownScript = "") {
  const context = await browser.newContext();
  await context.route("**/*", (route) =>
    route.fulfill({ status: 200, contentType: "text/html", body: "<!doctype html><title>p</title>" }));
  await context.addInitScript({ content: recorder + pageInterface + ownScript });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  let world = null;
  cdp.on("Runtime.executionContextCreated", (event) => {
    if (event.context.name === WORLD) world = event.context.id;
  });
  await cdp.send("Page.enable");
  await cdp.send("Runtime.enable");
  await cdp.send("Page.addScriptToEvaluateOnNewDocument", { source: handler + callWorld, worldName: WORLD });
  await page.goto("http://localhost/page.html");
  const posted = async () => {
    const read = await cdp.send("Runtime.evaluate", { expression: "JSON.stringify(window.__posted)", contextId: world,
      returnByValue: true });
    return JSON.parse(read.result.value);
  };
  return { context, page, posted };
}

test("hostile prototypes and globals never see the invoke key", async () => {
  for (const [name, hostile] of Object.entries(HOSTILE)) {
    const { context, page, posted } = await openPage();
    const result = await page.evaluate(async (script) => {
      (0, eval)(script);
      let answer;
      try {
        answer = { ok: true, v: await window.__TL_IPC__.invoke("sysmon_run", { cmd: "x" }) };
      } catch (e) {
        answer = { ok: false, e: "" + e };
      }
      return { answer, seen: window.__leaks.slice(), pageHandler: typeof (window.webkit && window.webkit.messageHandlers) };
    }, hostile);
    assert.deepEqual(result.answer, { ok: true, v: null }, name);
    assert.equal(result.pageHandler, "undefined", name);
    const messages = await posted();
    assert.equal(messages.length, 1, name);
    const [head, body] = messages[0].split("\n");
    const fields = JSON.parse(head);
    assert.equal(fields.k, KEY, name);
    assert.equal(fields.c, "sysmon_run", name);
    assert.equal(fields.h, "http://localhost/page.html", name);
    assert.equal(body, '{"cmd":"x"}', name);
    assert.ok(head.startsWith(`{"k":"${KEY}"`), name);
    for (const seen of result.seen) {
      assert.ok(!seen.includes(KEY), `${name}: ${seen}`);
    }
    await context.close();
  }
});

test("calls made before the program's world is there wait for it, and each is posted once", async () => {
  // The page's world runs its start-of-document scripts first, as WebKit does.
  const { context, page, posted } = await openPage(`
    window.__early = [1, 2, 3].map((n) => window.__TL_IPC__.invoke("sysmon_run", { cmd: "c" + n }));
    window.dispatchEvent(new Event("tlipc-ready"));`);
  const answers = await page.evaluate(() => Promise.all(window.__early));
  assert.deepEqual(answers, [null, null, null]);
  // A "ready" that a page sends again changes nothing.
  await page.evaluate(() => window.dispatchEvent(new Event("tlipc-ready")));
  assert.deepEqual((await posted()).map((m) => m.split("\n")[1]), ['{"cmd":"c1"}', '{"cmd":"c2"}', '{"cmd":"c3"}']);
  await context.close();
});

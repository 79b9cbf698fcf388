// The page interface script in headless chromium over a recording message
// handler: page scripts that hook prototypes or globals before a call never
// see the run's invoke key.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import harness from "./harness.js";

const KEY = "KEY-0123456789abcdef";
const pageInterface = readFileSync(new URL("../../src/framework/page_interface.js", import.meta.url), "utf8")
  .replaceAll("@INVOKE_KEY@", KEY);

// Stands in for WebKit's message handler: keeps each message text, answers null.
const handler = `
  window.__posted = [];
  const settled = Promise.resolve.bind(Promise);
  window.webkit = { messageHandlers: { tlipc: { postMessage(text) {
    window.__posted.push(text);
    return settled('{"ok":true,"v":null}');
  } } } };
  window.__leaks = [];
  window.__parse = JSON.parse;
  // What a hook saw, as text, without setting or serialising anything itself.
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
HOSTILE["a getter for the promise's constructor and species"] = `for (const target of [Promise.prototype, Object.prototype]) {
      Object.defineProperty(target, "constructor", { configurable: true,
        get() { window.__leaks.push(window.__dump(this)); return Promise; } }); }
    Object.defineProperty(Promise, Symbol.species, { configurable: true,
      get() { window.__leaks.push(window.__dump(this)); return Promise; } });`;

test("hostile prototypes and globals never see the invoke key", async () => {
  for (const [name, hostile] of Object.entries(HOSTILE)) {
    const context = await browser.newContext();
    await context.route("**/*", (route) =>
      route.fulfill({ status: 200, contentType: "text/html", body: "<!doctype html><title>p</title>" }));
    await context.addInitScript({ content: handler + pageInterface });
    const page = await context.newPage();
    await page.goto("http://localhost/page.html");
    const result = await page.evaluate(async (script) => {
      (0, eval)(script);
      let answer;
      try {
        answer = { ok: true, v: await window.__TL_IPC__.invoke("sysmon_run", { cmd: "x" }) };
      } catch (e) {
        answer = { ok: false, e: "" + e };
      }
      return { answer, posted: window.__posted.slice(), seen: window.__leaks.slice() };
    }, hostile);
    assert.deepEqual(result.answer, { ok: true, v: null }, name);
    assert.equal(result.posted.length, 1, name);
    const posted = JSON.parse(result.posted[0]);
    assert.equal(posted.k, KEY, name);
    assert.equal(posted.c, "sysmon_run", name);
    assert.equal(posted.a, '{"cmd":"x"}', name);
    for (const seen of result.seen) {
      assert.ok(!seen.includes(KEY), `${name}: ${seen}`);
    }
    await context.close();
  }
});

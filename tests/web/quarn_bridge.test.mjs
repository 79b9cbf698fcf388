// The catalogue install bridge of the bridge script in headless chromium, downloading
// from a loopback HTTPS server that chromium reaches under the family's host names,
// over a stand-in of the shell's page interface that records every command call.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import https from "node:https";
import { tmpdir } from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { createRequire } from "node:module";

const { chromium } = createRequire(import.meta.url)("playwright-core");

const PAGE = "https://panel.tolvi.test/app/quarn-desktop";
const bridge = readFileSync(new URL("../../src/main/bridge.js", import.meta.url), "utf8")
  .replaceAll("@MAKER_DOMAIN@", "tolvi.test")
  .replaceAll("@PANEL_ORIGIN@", "https://panel.tolvi.test")
  .replaceAll("@SECOND_ORIGIN@", "https://play.tolvi-games.test");

// Answers each command from window.__answers ({value} or {reject}); chunks are recorded by
// their decoded size. tolvi_quarn_install waits for window.__releaseInstall when "hold" is set.
const standIn = `
  window.__calls = [];
  window.__replies = [];
  window.addEventListener("message", (e) => {
    if (e.data && e.data.tolviQuarnReply === 1) window.__replies.push(Object.assign({ at: Date.now() }, e.data));
  });
  const invoke = (cmd, args) => {
    window.__calls.push({ cmd, args: cmd === "tolvi_quarn_chunk" ? { bytes: atob(args.data).length } : args });
    const answer = (window.__answers || {})[cmd];
    if (answer && "reject" in answer) return Promise.reject(answer.reject);
    return Promise.resolve(answer ? answer.value : null);
  };
  window.__TL_IPC__ = { invoke };
  window.__TL_API__ = { core: { invoke }, event: { listen() {}, unlisten() {} } };
`;

let folder;
let server;
let browser;

// /files/<name>?bytes=N&pieces=K&gap=ms&chunked=1&gzip=1&status=S: a body of N bytes sent in K
// pieces, with no length (chunked) or compressed; only with the page's cookie. With
// redirect=<address> it sends the browser there instead.
function serve(request, response) {
  const url = new URL(request.url, "https://x");
  if (url.searchParams.has("redirect")) {
    response.writeHead(302, { location: url.searchParams.get("redirect") });
    response.end();
    return;
  }
  if (!url.pathname.startsWith("/files/")) {
    response.writeHead(200, { "content-type": "text/html" });
    response.end("<!doctype html><title>catalogue</title>");
    return;
  }
  const headers = {
    "access-control-allow-origin": "https://panel.tolvi.test",
    "access-control-allow-credentials": "true",
    "content-type": "application/octet-stream",
  };
  const status = Number(url.searchParams.get("status") || 200);
  if (status !== 200 || !(request.headers.cookie || "").includes("session=1")) {
    response.writeHead(status !== 200 ? status : 403, headers);
    response.end();
    return;
  }
  let body = Buffer.alloc(Number(url.searchParams.get("bytes") || 0), 7);
  if (url.searchParams.has("gzip")) {
    body = zlib.gzipSync(body);
    headers["content-encoding"] = "gzip";
  }
  if (!url.searchParams.has("chunked")) headers["content-length"] = String(body.length);
  response.writeHead(200, headers);
  const pieces = Number(url.searchParams.get("pieces") || 1);
  const gap = Number(url.searchParams.get("gap") || 0);
  const size = Math.ceil(body.length / pieces);
  let at = 0;
  const next = () => {
    if (response.destroyed) return;
    response.write(body.subarray(at, at + size));
    at += size;
    if (at >= body.length) response.end();
    else setTimeout(next, gap);
  };
  next();
}

before(async () => {
  folder = mkdtempSync(path.join(tmpdir(), "quarn-bridge-"));
  execFileSync("openssl", ["req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", `${folder}/key.pem`,
    "-out", `${folder}/cert.pem`, "-days", "1", "-subj", "/CN=tolvi.test"], { stdio: "ignore" });
  server = https.createServer({ key: readFileSync(`${folder}/key.pem`), cert: readFileSync(`${folder}/cert.pem`) }, serve);
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--disable-gpu", "--no-first-run", "--disable-background-networking",
      `--host-resolver-rules=MAP *.tolvi.test 127.0.0.1:${server.address().port}, ` +
      `MAP tolvi.test 127.0.0.1:${server.address().port}, MAP evil.test 127.0.0.1:${server.address().port}`],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  rmSync(folder, { recursive: true, force: true });
});

async function open(answers = {}) {
  const context = await browser.newContext({ ignoreHTTPSErrors: true });
  await context.addCookies([{ name: "session", value: "1", domain: ".tolvi.test", path: "/", secure: true }]);
  await context.addInitScript({ content: `window.__answers = ${JSON.stringify(answers)};\n${standIn}\n${bridge}` });
  const page = await context.newPage();
  await page.goto(PAGE);
  return { page, close: () => context.close() };
}

const post = (page, message) => page.evaluate((m) => window.postMessage(Object.assign({ tolviQuarn: 1 }, m), "*"), message);
const replies = (page) => page.evaluate(() => window.__replies.map(({ at, ...rest }) => rest));
const calls = (page) => page.evaluate(() => window.__calls.filter((c) => c.cmd.startsWith("tolvi_quarn_")));

// Waits until the job of this key has sent its final state.
async function finished(page, key, count = 1) {
  await page.waitForFunction(([k, n]) => window.__replies.filter((r) => r.key === k && r.op === "state" &&
    ["installed", "failed", "cancelled"].includes(r.state)).length >= n, [key, count], { timeout: 20000 });
  return (await replies(page)).filter((r) => r.key === key);
}

const states = (list) => list.filter((r) => r.op === "state").map((r) => r.reason ? `${r.state}: ${r.reason}` : r.state);

test("only https addresses on the family's domain start a job", async () => {
  const { page, close } = await open();
  const refused = ["http://panel.tolvi.test/files/a.exe", "https://evil.test/files/a.exe",
    "https://panel.tolvi.test:8443/files/a.exe", "https://user@panel.tolvi.test/files/a.exe",
    "https://tolvi.test.evil.test/a.exe", "https://xtolvi.test/a.exe", "javascript:alert(1)"];
  for (const [i, url] of refused.entries()) await post(page, { op: "install", key: `k${i}`, url });
  await post(page, { op: "hello" });
  await page.waitForFunction(() => window.__replies.filter((r) => r.op === "hello").length >= 2);
  const got = await replies(page);
  assert.deepEqual(got.filter((r) => r.op === "state"),
    refused.map((_, i) => ({ tolviQuarnReply: 1, op: "state", key: `k${i}`, state: "failed", reason: "not a Tolvi address" })));
  assert.deepEqual(await calls(page), []);
  await close();
});

test("an install downloads with the page's cookies, streams 2 MiB chunks in order and installs", async () => {
  const bytes = 5 * 1024 * 1024;
  const { page, close } = await open({ tolvi_quarn_install: { value: { exit: 0 } } });
  await post(page, { op: "install", key: "chess", url: `https://dl.tolvi.test/files/Chess%20Setup.exe?bytes=${bytes}&pieces=40`, size: bytes, kind: "exe" });
  const got = await finished(page, "chess");
  assert.deepEqual(states(got), ["downloading", "verifying", "installing", "installed"]);
  assert.equal(got.at(-1).path, "");
  const progress = got.filter((r) => r.op === "progress");
  assert.deepEqual(progress.at(-1), { tolviQuarnReply: 1, op: "progress", key: "chess", received: bytes, total: bytes, rate: 0 });
  // Another host's length may be that of a compressed body, so the shell is told no total.
  assert.deepEqual(await calls(page), [
    { cmd: "tolvi_quarn_begin", args: { filename: "Chess Setup.exe", total: null } },
    { cmd: "tolvi_quarn_chunk", args: { bytes: 2097152 } },
    { cmd: "tolvi_quarn_chunk", args: { bytes: 2097152 } },
    { cmd: "tolvi_quarn_chunk", args: { bytes: bytes - 2 * 2097152 } },
    { cmd: "tolvi_quarn_install", args: { kind: "exe" } },
  ]);
  await close();
});

test("progress comes at most every 500 ms while the body arrives", async () => {
  const { page, close } = await open({ tolvi_quarn_install: { value: { exit: 0 } } });
  await post(page, { op: "install", key: "slow", url: "https://panel.tolvi.test/files/slow.exe?bytes=20000&pieces=16&gap=120" });
  await finished(page, "slow");
  const progress = await page.evaluate(() => window.__replies.filter((r) => r.op === "progress"));
  assert.ok(progress.length >= 3, JSON.stringify(progress));
  for (let i = 1; i < progress.length - 1; i++) assert.ok(progress[i].at - progress[i - 1].at >= 450, JSON.stringify(progress));
  for (const p of progress.slice(0, -1)) assert.ok(p.rate > 0 && p.total === 20000);
  await close();
});

test("without a length or a size the total is unknown until the end", async () => {
  const { page, close } = await open({ tolvi_quarn_install: { value: { exit: 0 } } });
  await post(page, { op: "install", key: "k1", url: "https://panel.tolvi.test/files/?bytes=3000&chunked=1" });
  await post(page, { op: "install", key: "k2", url: "https://panel.tolvi.test/files/zipped.exe?bytes=3000&gzip=1" });
  await finished(page, "k2");
  const all = await calls(page);
  assert.deepEqual(all.filter((c) => c.cmd === "tolvi_quarn_begin").map((c) => c.args),
    [{ filename: "k1.exe", total: null }, { filename: "zipped.exe", total: null }]);
  const final = (await replies(page)).filter((r) => r.op === "progress" && r.rate === 0);
  assert.deepEqual(final.map((r) => [r.key, r.received, r.total]), [["k1", 3000, 3000], ["k2", 3000, 3000]]);
  await close();
});

test("the shell is told a total only where the length is that of the bytes that arrive", async () => {
  const { page, close } = await open({ tolvi_quarn_install: { value: { exit: 0 } } });
  const cases = [
    // Another host of the family, compressed, without exposing its headers.
    ["cross-gzip", "https://dl.tolvi.test/files/z.exe?bytes=3000&gzip=1", 0, null, 3000],
    // Neither a length nor an encoding, and a catalogue size 100 bytes off.
    ["no-length", "https://panel.tolvi.test/files/n.exe?bytes=3000&chunked=1", 3100, null, 3100],
    ["own-origin", "https://panel.tolvi.test/files/o.exe?bytes=3000", 3100, 3000, 3000],
  ];
  for (const [key, url, size] of cases) await post(page, { op: "install", key, url, size });
  for (const [key, , , , total] of cases) {
    const got = await finished(page, key);
    assert.deepEqual(states(got), ["downloading", "verifying", "installing", "installed"], key);
    assert.deepEqual(got.filter((r) => r.op === "progress").at(-1),
      { tolviQuarnReply: 1, op: "progress", key, received: 3000, total, rate: 0 }, key);
  }
  assert.deepEqual((await calls(page)).filter((c) => c.cmd === "tolvi_quarn_begin").map((c) => c.args.total),
    cases.map(([, , , announced]) => announced));
  await close();
});

test("keys named like properties of objects get their jobs and their one final reply", async () => {
  const { page, close } = await open({ tolvi_quarn_install: { value: { exit: 0 } } });
  const keys = ["constructor", "__proto__", "toString", "hasOwnProperty"];
  for (const key of keys) await post(page, { op: "install", key, url: "https://panel.tolvi.test/files/k.exe?bytes=10" });
  await post(page, { op: "install", key: "__proto__", url: "https://panel.tolvi.test/files/slow.exe?bytes=100000&pieces=50&gap=100" });
  await page.waitForFunction(() => window.__replies.some((r) => r.op === "progress" && r.key === "__proto__"), null, { timeout: 10000 });
  await post(page, { op: "cancel", key: "__proto__" });
  for (const key of keys) {
    const got = await finished(page, key, key === "__proto__" ? 2 : 1);
    const finals = states(got).map((s) => s.split(":")[0]).filter((s) => ["installed", "failed", "cancelled"].includes(s));
    assert.deepEqual(finals, key === "__proto__" ? ["installed", "cancelled"] : ["installed"], key);
  }
  await close();
});

test("a redirect to a host outside the family's domain fails the job before anything is streamed", async () => {
  const { page, close } = await open({ tolvi_quarn_install: { value: { exit: 0 } } });
  const away = encodeURIComponent("https://evil.test/files/r.exe?bytes=10");
  const within = encodeURIComponent("https://dl.tolvi.test/files/r.exe?bytes=10");
  await post(page, { op: "install", key: "away", url: `https://panel.tolvi.test/files/r.exe?redirect=${away}` });
  await post(page, { op: "install", key: "within", url: `https://panel.tolvi.test/files/r.exe?redirect=${within}` });
  assert.deepEqual(states(await finished(page, "away")), ["downloading", "failed: not a Tolvi address"]);
  assert.deepEqual(states(await finished(page, "within")), ["downloading", "verifying", "installing", "installed"]);
  assert.deepEqual((await calls(page)).map((c) => c.cmd), ["tolvi_quarn_cancel", "tolvi_quarn_begin",
    "tolvi_quarn_chunk", "tolvi_quarn_install"]);
  await close();
});

test("the catalogue size allows 4096 bytes either way", async () => {
  const { page, close } = await open({ tolvi_quarn_install: { value: { exit: 0 } } });
  const cases = [[14096, "installed"], [14097, "failed: size differs from the catalogue"], [5904, "installed"],
    [5903, "failed: size differs from the catalogue"]];
  for (const [i, [bytes]] of cases.entries()) {
    await post(page, { op: "install", key: `s${i}`, url: `https://panel.tolvi.test/files/s.exe?bytes=${bytes}`, size: 10000 });
  }
  for (const [i, [, state]] of cases.entries()) assert.equal(states(await finished(page, `s${i}`)).at(-1), state);
  const order = (await calls(page)).map((c) => c.cmd);
  assert.equal(order.filter((c) => c === "tolvi_quarn_cancel").length, 2);
  assert.equal(order.filter((c) => c === "tolvi_quarn_install").length, 2);
  await close();
});

test("every failure ends the job with one final state and cancels the shell's download", async () => {
  const cases = [
    [{ tolvi_quarn_install: { value: { exit: 3 } } }, "?bytes=10", "failed: installer exit 3"],
    [{ tolvi_quarn_install: { value: null } }, "?bytes=10", "failed: installer exit ?"],
    [{ tolvi_quarn_install: { reject: "installer signature not verified" } }, "?bytes=10", "failed: installer signature not verified"],
    [{ tolvi_quarn_begin: { reject: "unsupported installer kind" } }, "?bytes=10", "failed: unsupported installer kind"],
    [{ tolvi_quarn_chunk: { reject: "state poisoned" } }, "?bytes=10", "failed: state poisoned"],
    [{}, "?status=404", "failed: download 404"],
  ];
  for (const [answers, query, final] of cases) {
    const { page, close } = await open(answers);
    await post(page, { op: "install", key: "x", url: `https://panel.tolvi.test/files/x.exe${query}` });
    const got = await finished(page, "x");
    assert.equal(states(got).filter((s) => !["downloading", "verifying", "installing"].includes(s)).join(), final);
    const cancels = (await calls(page)).filter((c) => c.cmd === "tolvi_quarn_cancel");
    assert.equal(cancels.length, final.startsWith("failed: installer exit") ? 0 : 1, final);
    await close();
  }
});

test("a cancel stops the download, and queued jobs run one after another", async () => {
  const { page, close } = await open({ tolvi_quarn_install: { value: { exit: 0 } } });
  await post(page, { op: "install", key: "a", url: "https://panel.tolvi.test/files/a.exe?bytes=100000&pieces=50&gap=100" });
  await post(page, { op: "install", key: "b", url: "https://panel.tolvi.test/files/b.exe?bytes=10" });
  await post(page, { op: "install", key: "c", url: "https://panel.tolvi.test/files/%E0%A4%A.exe" });
  await page.waitForFunction(() => window.__replies.some((r) => r.op === "progress" && r.key === "a"), null, { timeout: 10000 });
  await post(page, { op: "cancel", key: "a" });
  const a = await finished(page, "a");
  assert.equal(a.at(-1).state, "cancelled");
  assert.equal(states(await finished(page, "b")).at(-1), "installed");
  const c = (await replies(page)).filter((r) => r.key === "c");
  assert.deepEqual(c.map((r) => r.state), ["failed"]);
  assert.match(c[0].reason, /URI/);
  assert.deepEqual((await calls(page)).map((x) => x.cmd === "tolvi_quarn_begin" ? `begin ${x.args.filename}` : x.cmd), [
    "begin a.exe", "tolvi_quarn_cancel", "begin b.exe", "tolvi_quarn_chunk", "tolvi_quarn_install"]);
  await close();
});

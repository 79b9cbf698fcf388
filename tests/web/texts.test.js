"use strict";
// Language choice, the words table and the number and date formats of each
// language. Expected locale output is computed by the same engine where the
// engine's data decides it.
const { describe, it, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness");

let browser;
before(async () => { browser = await h.launch(); });
after(() => browser.close());

describe("language choice", () => {
  const rows = [
    ["a stored language wins over the boot language", { storage: { lang: "en" }, boot: "fa" }, "en"],
    ["boot language Arabic gives Persian", { boot: "ar", locale: "de-DE" }, "fa"],
    ["boot language is cut to two lower-case letters", { boot: "DE-ch", locale: "en-GB" }, "de"],
    ["an empty boot language follows the web view", { boot: "", locale: "de-DE" }, "de"],
    ["no boot language follows the web view", { locale: "en-GB" }, "en"],
    ["a web view language of C gives Persian", { boot: "", language: "C" }, "fa"],
    ["an unknown stored language gives Persian", { storage: { lang: "xx" }, boot: "en" }, "fa"],
  ];
  for (const [name, options, lang] of rows) {
    it(name, async () => {
      const s = await h.open(browser, options);
      await h.calls(s.bridge, "tolvi_app_ready", 1);
      const seen = await s.page.evaluate(() => ({
        lang: document.documentElement.lang,
        dir: document.documentElement.dir,
        title: document.title,
        search: document.getElementById("q").placeholder,
        rail: document.querySelector("#rail button").textContent,
        menu: document.getElementById("railToggle").getAttribute("aria-label"),
      }));
      const S = await s.page.evaluate(() => window.__sysmon.S);
      assert.deepEqual(seen, {
        lang, dir: lang === "fa" ? "rtl" : "ltr", title: S[lang].title, search: S[lang].search, rail: S[lang].processes, menu: S[lang].menu,
      });
      await s.context.close();
    });
  }
});

describe("words table", () => {
  let s;
  before(async () => { s = await h.ready(browser, { storage: { lang: "de", speed: "paused" } }); });
  after(() => s.context.close());

  it("holds the same keys in the same order in every language, with lists of equal length", async () => {
    const S = await s.page.evaluate(() => window.__sysmon.S);
    const keys = Object.keys(S.en);
    for (const lang of ["fa", "de"]) {
      assert.deepEqual(Object.keys(S[lang]), keys, lang);
      for (const key of keys) {
        assert.equal(Array.isArray(S[lang][key]), Array.isArray(S.en[key]), `${lang}.${key}`);
        if (Array.isArray(S.en[key])) assert.equal(S[lang][key].length, S.en[key].length, `${lang}.${key}`);
        else assert.ok(S[lang][key].length > 0, `${lang}.${key}`);
      }
    }
  });

  it("falls back to English, then to the key, and fills placeholders", async () => {
    const seen = await s.page.evaluate(() => {
      const { S, t } = window.__sysmon;
      delete S.de.cpuTime;
      return [
        t("cpuTime"),
        t("no_such_key"),
        t("confirmEnd", { n: "<b>x</b>" }),
        t("confirmGroupBody", { c: "3" }),
        t("confirmGroupBody", { n: "3" }),
        t("units"),
        t("sp_high"),
      ];
    });
    assert.deepEqual(seen, [
      "CPU time",
      "no_such_key",
      "«<b>x</b>» beenden?",
      "Alle 3 Prozesse dieser App werden beendet. Nicht gespeicherte Daten gehen verloren.",
      "Alle  Prozesse dieser App werden beendet. Nicht gespeicherte Daten gehen verloren.",
      ["B", "KB", "MB", "GB", "TB"],
      "Hoch (0,5 s)",
    ]);
  });

  it("writes Persian with the zero-width non-joiner", async () => {
    const S = await s.page.evaluate(() => window.__sysmon.S);
    const html = fs.readFileSync(path.join(__dirname, "..", "..", "web", "index.html"), "utf8");
    const persian = [...Object.values(S.fa).flat(), html].join("\n");
    // Words that begin with these letters without being the verb prefix.
    const words = ["میانگین"];
    const joined = persian.match(/(?<![\u0600-\u06FF])ن?می[\u0621-\u064A\u067E\u0686\u0698\u06A9\u06AF\u06CC]+/g) ?? [];
    assert.deepEqual(joined.filter((w) => !words.includes(w)), []);
    for (const bare of ["روانتر", "کممصرف", "نرمافزار", "سختافزار", "جستوجو", "بهکاررفته", "دادهای", "پروانههای", "برنامهها"]) {
      assert.ok(!persian.includes(bare), bare);
    }
  });
});

describe("formats", () => {
  const cases = {
    en: [
      ["bytes", [0], "0 B"], ["bytes", [-5], "0 B"], ["bytes", ["x"], "0 B"], ["bytes", [1536], "1.5 KB"], ["bytes", [150 * 1024], "150 KB"],
      ["bytes", [5 * 1024 ** 5], "5,120 TB"], ["mb", [1048576], "1.0 MB"], ["rate", [2048], "2.0 KB/s"],
      ["bits", [100], "800 bps"], ["bits", [125], "1.0 Kbps"], ["bits", [-1], "0 bps"], ["bits", [125e9], "1,000 Gbps"],
      ["dur", [0], "00:00:00"], ["dur", [3725.9], "01:02:05"], ["dur", [90061], "1 d 01:01:01"], ["dur", [-4], "00:00:00"],
      ["pct", [45.25, 1], "45.3%"], ["nf", [Infinity], "0"], ["nf", [1234567.891, 2], "1,234,567.89"],
      ["when", [0], "—"], ["when", [1767170000], "31/12/2025, 08:33:20"], ["hue", ["a"], 97], ["hue", [""], 0],
    ],
    de: [["pct", [45], "45 %"], ["bytes", [1536, true], "1.5 KB"], ["bits", [125], "1.0 kBit/s"], ["dur", [90061], "1 T 01:01:01"],
      ["when", [1767170000], "31.12.2025, 08:33:20"]],
    fa: [["pct", [45], "۴۵٪"], ["dur", [5], "۰۰:۰۰:۰۵"], ["bytes", [1536, true], "۱٫۵ کیلوبایت"], ["dur", [90061], "۱ روز ۰۱:۰۱:۰۱"]],
  };
  for (const [lang, rows] of Object.entries(cases)) {
    it(`formats ${lang}`, async () => {
      const s = await h.ready(browser, { storage: { lang, speed: "paused" } });
      const seen = await s.page.evaluate((rows) => rows.map(([fn, args]) => window.__sysmon[fn](...args)), rows);
      assert.deepEqual(seen, rows.map((r) => r[2]));
      await s.context.close();
    });
  }

  it("uses the engine's grouping and the Persian calendar", async () => {
    const s = await h.ready(browser, { storage: { lang: "fa", speed: "paused" } });
    const seen = await s.page.evaluate(() => {
      const { nf, when, lang } = window.__sysmon;
      const date = new Intl.DateTimeFormat("fa-IR-u-ca-persian", {
        year: "numeric", month: "2-digit", day: "2-digit", hour: "2-digit", minute: "2-digit", second: "2-digit", hourCycle: "h23",
      });
      return [nf(1234567.5, 1) === new Intl.NumberFormat("fa-IR", { minimumFractionDigits: 1, maximumFractionDigits: 1 }).format(1234567.5),
        when(1767170000) === date.format(new Date(1767170000 * 1000)), when(1767170000).startsWith("۱۴۰۴/"), lang()];
    });
    assert.deepEqual(seen, [true, true, true, "fa"]);
    await s.context.close();
  });
});

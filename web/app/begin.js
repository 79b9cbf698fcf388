"use strict";
// The System Monitor page. It runs only inside the desktop shell, which defines the
// command bridge before any page script; a plain browser keeps the landing card.
(() => {
  const bridge = window.__TL_IPC__;
  if (!bridge || typeof bridge.invoke !== "function") return;

  const HN = 60;
  const SPEEDS = { high: 500, normal: 1000, low: 4000, paused: 0 };
  const PAGES = ["processes", "performance", "history", "users", "details", "services", "startup"];
  const ALL_PAGES = [...PAGES, "settings"];
  const LOCALES = { fa: "fa-IR", en: "en-GB", de: "de-CH" };
  const DATE_LOCALES = { fa: "fa-IR-u-ca-persian", en: "en-GB", de: "de-CH" };
  const LANG_NAMES = [
    ["fa", "فارسی"],
    ["en", "English"],
    ["de", "Deutsch"],
  ];
  const THEMES = ["system", "light", "dark"];
  const PREFIX = "tl.sysmon.";
  const SORT_DEFAULTS = {
    processes: ["name", 1],
    details: ["cpu", -1],
    users: ["cpu", -1],
    history: ["cpu", -1],
    services: ["name", 1],
    startup: ["name", 1],
  };
  const OPT_DEFAULTS = { onTop: false, minimizeOnUse: true, histAll: true, askEff: true };
  const RESET_KEYS = ["opt", "speed", "theme", "defaultPage", "sort", "perfSel", "perCore", "mini", "lang"];
  const APP_WINDOWS_EVERY = 5000;
  const USAGE_SAVE_EVERY = 30000;

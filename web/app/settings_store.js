  const $ = (id) => document.getElementById(id);
  const isObj = (v) => v !== null && typeof v === "object" && !Array.isArray(v);
  const obj = (v) => (isObj(v) ? v : {});
  const list = (v) => (Array.isArray(v) ? v : []);
  const num = (v) => (Number.isFinite(v) ? v : 0);
  const own = (o, k) => typeof k === "string" && Object.hasOwn(o, k);

  // Stored settings. Every value read back is checked, so a value from an older or
  // damaged store falls back to its default instead of breaking the sampling.
  function stored(name) {
    try {
      const raw = localStorage.getItem(PREFIX + name);
      return raw === null ? undefined : JSON.parse(raw);
    } catch {
      return undefined;
    }
  }
  function store(name, value) {
    try {
      localStorage.setItem(PREFIX + name, JSON.stringify(value));
    } catch {
      // Without storage the page keeps its settings for this load only.
    }
  }
  function unstore(name) {
    try {
      localStorage.removeItem(PREFIX + name);
    } catch {
      // Nothing to remove when storage is unavailable.
    }
  }
  function setting(name, valid, fallback) {
    const v = stored(name);
    return v !== undefined && valid(v) ? v : fallback;
  }
  const isPage = (v) => ALL_PAGES.includes(v);
  const isStartPage = (v) => PAGES.includes(v);
  const isSpeed = (v) => own(SPEEDS, v);
  const isRunningSpeed = (v) => isSpeed(v) && SPEEDS[v] > 0;
  const isTheme = (v) => THEMES.includes(v);
  const isBool = (v) => typeof v === "boolean";

  function readOpt() {
    const v = obj(stored("opt"));
    const opt = { ...OPT_DEFAULTS };
    for (const key of Object.keys(OPT_DEFAULTS)) if (own(v, key) && isBool(v[key])) opt[key] = v[key];
    return opt;
  }
  function readSort() {
    const v = obj(stored("sort"));
    const sort = {};
    for (const [table, fallback] of Object.entries(SORT_DEFAULTS)) {
      const e = own(v, table) ? v[table] : null;
      const valid = Array.isArray(e) && e.length === 2 && typeof e[0] === "string" && (e[1] === 1 || e[1] === -1);
      sort[table] = valid ? [e[0], e[1]] : [...fallback];
    }
    return sort;
  }
  // The app history is keyed by process names, which any program chooses for
  // itself, so it lives in a Map and is read and written by own entries only.
  function readUsage() {
    const v = stored("usage");
    if (!isObj(v) || !Number.isFinite(v.since) || v.since < 0 || !isObj(v.apps)) return null;
    const apps = new Map();
    for (const [name, e] of Object.entries(v.apps)) {
      if (isObj(e)) apps.set(name, { cpu: num(e.cpu), read: num(e.read), write: num(e.write) });
    }
    return { since: v.since, apps };
  }
  function saveUsage() {
    store("usage", { since: st.usage.since, apps: Object.fromEntries(st.usage.apps) });
  }

  function chooseLang() {
    const saved = stored("lang");
    let pick = typeof saved === "string" && saved ? saved : "";
    if (!pick) {
      const boot = typeof window.__TL_BOOT_LANG === "string" ? window.__TL_BOOT_LANG : "";
      pick = (boot || navigator.language || "fa").slice(0, 2).toLowerCase();
    }
    return own(LOCALES, pick) ? pick : "fa";
  }

  // The chosen start page wins over the page last shown; without a choice the
  // page opens where it was left.
  const st = {
    page: setting("defaultPage", isStartPage, null) ?? setting("page", isPage, "processes"),
    speed: setting("speed", isSpeed, "normal"),
    theme: setting("theme", isTheme, "system"),
    q: "",
    snap: null,
    procs: [],
    self: 0,
    me: null,
    lastAt: 0,
    dt: 1,
    diskRate: null,
    sel: null,
    open: new Set(),
    groups: new Map(),
    userGroups: new Map(),
    perfSel: setting("perfSel", (v) => typeof v === "string" && v.length > 0 && v.length <= 200, "cpu"),
    perCore: setting("perCore", isBool, false),
    mini: setting("mini", isBool, false),
    sort: readSort(),
    services: null,
    startup: null,
    timer: null,
    busy: false,
    hist: { cpu: [], mem: [], diskR: [], diskW: [], cores: [], net: new Map(), temp: [], gpu: new Map() },
    gpus: [],
    gpuProcs: new Map(),
    appPids: null,
    appsAt: 0,
    opt: readOpt(),
    usage: readUsage(),
    usageSavedAt: null,
  };
  let L = chooseLang();

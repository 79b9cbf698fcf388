  // Texts and formats.
  function t(key, vals) {
    const pick = (block) => (block && own(block, key) && block[key] != null ? block[key] : undefined);
    let v = pick(S[L]) ?? pick(S.en) ?? key;
    if (vals && typeof v === "string") {
      v = v.replace(/\{(\w+)\}/g, (_, name) => (own(vals, name) && vals[name] != null ? String(vals[name]) : ""));
    }
    return v;
  }
  const numberFormats = new Map();
  let dateFormat = null;
  function nf(n, d = 0) {
    let f = numberFormats.get(d);
    if (!f) {
      f = new Intl.NumberFormat(LOCALES[L], { minimumFractionDigits: d, maximumFractionDigits: d, useGrouping: true });
      numberFormats.set(d, f);
    }
    return f.format(Number.isFinite(n) ? n : 0);
  }
  const pct = (v, d = 0) => nf(v, d) + t("pct");
  function bytes(b, long) {
    const units = t(long ? "unitsLong" : "units");
    let v = Number(b);
    if (!(v > 0)) v = 0;
    let i = 0;
    while (v >= 1024 && i < units.length - 1) {
      v /= 1024;
      i++;
    }
    return nf(v, i === 0 || v >= 100 ? 0 : 1) + " " + units[i];
  }
  const mb = (b) => nf(Number(b) / 1048576, 1) + " " + t("units")[2];
  const rate = (b) => bytes(b) + t("perSec");
  function bits(B) {
    const units = t("bits");
    let v = Number(B) * 8;
    if (!(v > 0)) v = 0;
    let i = 0;
    while (v >= 1000 && i < units.length - 1) {
      v /= 1000;
      i++;
    }
    return nf(v, i > 0 && v < 100 ? 1 : 0) + " " + units[i];
  }
  function dur(s) {
    let n = Math.floor(Number(s));
    if (!(n > 0)) n = 0;
    const days = Math.floor(n / 86400);
    n %= 86400;
    const pad = (x) => {
      let text = nf(x);
      while (text.length < 2) text = nf(0) + text;
      return text;
    };
    const clock = [Math.floor(n / 3600), Math.floor((n % 3600) / 60), n % 60].map(pad).join(":");
    return days ? t("dayN", { n: nf(days) }) + " " + clock : clock;
  }
  function when(u) {
    if (!u) return t("none");
    try {
      dateFormat ??= new Intl.DateTimeFormat(DATE_LOCALES[L], {
        year: "numeric",
        month: "2-digit",
        day: "2-digit",
        hour: "2-digit",
        minute: "2-digit",
        second: "2-digit",
        hourCycle: "h23",
      });
      return dateFormat.format(new Date(u * 1000));
    } catch {
      return String(u);
    }
  }
  function hue(s) {
    const text = String(s ?? "");
    let h = 0;
    for (let i = 0; i < text.length; i++) h = (h * 31 + text.charCodeAt(i)) % 360;
    return h;
  }

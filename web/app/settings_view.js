  // Settings page.
  function buildSettings() {
    const card = (title, hint, control, cls) =>
      el(
        "div",
        { class: cls ? "card " + cls : "card" },
        el(
          "div",
          { class: "ctext" },
          el("div", { class: "ctitle", text: t(title) }),
          hint && el("div", { class: "chint", text: t(hint) }),
        ),
        control,
      );
    const select = (id, options, value, change) => {
      const box = el(
        "select",
        { id },
        options.map(([v, label]) => el("option", { value: v, text: label })),
      );
      box.value = value;
      box.addEventListener("change", () => change(box.value));
      return box;
    };
    const option = (id, key, title, after) => {
      const box = el("input", { id, type: "checkbox" });
      box.checked = st.opt[key];
      box.addEventListener("change", () => {
        st.opt[key] = box.checked;
        store("opt", st.opt);
        if (after) after(box.checked);
      });
      return el(
        "label",
        { class: "card sub", for: id },
        el("div", { class: "ctext" }, el("div", { class: "ctitle", text: t(title) })),
        box,
      );
    };
    const meta = document.querySelector('meta[name="tolvi-version"]');
    const raw = meta ? meta.content : "";
    const version =
      L === "fa"
        ? raw
            .split(".")
            .map((part) => nf(Number(part)))
            .join("٫")
        : raw;

    $("settings").replaceChildren(
      card(
        "language",
        "languageHint",
        select("setLang", LANG_NAMES, L, (v) => {
          L = own(LOCALES, v) ? v : "fa";
          store("lang", L);
          applyLang();
          go("settings");
        }),
      ),
      card(
        "speedSetting",
        "speedHint",
        select(
          "setSpeed",
          Object.keys(SPEEDS).map((s) => [s, t("sp_" + s)]),
          st.speed,
          (v) => {
            if (!isSpeed(v)) return;
            st.speed = v;
            store("speed", v);
            schedule();
          },
        ),
      ),
      card(
        "theme",
        "themeHint",
        select(
          "setTheme",
          THEMES.map((s) => [s, t("th_" + s)]),
          st.theme,
          (v) => {
            if (!isTheme(v)) return;
            st.theme = v;
            store("theme", v);
            applyTheme();
          },
        ),
      ),
      card(
        "defaultPage",
        "defaultPageHint",
        select(
          "setPage",
          PAGES.map((p) => [p, t(p)]),
          setting("defaultPage", isStartPage, "processes"),
          (v) => {
            if (isStartPage(v)) store("defaultPage", v);
          },
        ),
      ),
      card("winMgmt", "winMgmtHint", null, "head"),
      option("optTop", "onTop", "onTop", setWindowOnTop),
      option("optMin", "minimizeOnUse", "minimizeOnUse"),
      card("otherOpts", "otherHint", null, "head"),
      option("optHist", "histAll", "histAll"),
      option("optEff", "askEff", "askEff"),
      el(
        "div",
        { class: "actions" },
        el("button", { id: "optReset", type: "button", class: "btn", text: t("reset"), on: { click: resetSettings } }),
      ),
      el(
        "div",
        { class: "about" },
        el("h2", { text: t("about") }),
        el("p", { text: t("aboutBody") }),
        el("p", { class: "version", text: t("version") + " " + version }),
      ),
    );
  }
  // The window is told as well, so that it does not stay on top while the
  // reset option shows off.
  function resetSettings() {
    if (st.opt.onTop) setWindowOnTop(false);
    for (const name of RESET_KEYS) unstore(name);
    location.reload();
  }

  // Views of the pages, each {render, commands, refresh, enter} as far as it has
  // them; the Settings page is built by go alone.
  const views = {};

  function render() {
    const view = views[st.page];
    if (!view || !view.render) return;
    try {
      view.render();
    } catch (e) {
      console.error(e);
    }
  }

  const systemDark = matchMedia("(prefers-color-scheme: dark)");
  function applyTheme() {
    const root = document.documentElement;
    if (st.theme === "system") root.removeAttribute("data-theme");
    else root.setAttribute("data-theme", st.theme);
    root.classList.toggle("dark", st.theme === "dark" || (st.theme === "system" && systemDark.matches));
  }
  function applyLang() {
    const root = document.documentElement;
    root.lang = L;
    root.dir = L === "fa" ? "rtl" : "ltr";
    document.title = t("title");
    numberFormats.clear();
    dateFormat = null;
    collator = null;
    for (const node of document.querySelectorAll("[data-t]")) node.textContent = t(node.dataset.t);
    for (const node of document.querySelectorAll("[data-t-title]")) {
      const text = t(node.dataset.tTitle);
      node.title = text;
      node.setAttribute("aria-label", text);
    }
    $("q").placeholder = t("search");
    buildRail();
  }

  function buildRail() {
    const rail = $("rail");
    const button = (p) =>
      el(
        "button",
        {
          type: "button",
          class: p === st.page ? "on" : null,
          "data-page": p,
          title: t(p),
          on: { click: () => go(p) },
        },
        icon(p),
        el("span", { text: t(p) }),
      );
    rail.replaceChildren(...PAGES.map(button), button("settings"));
    rail.classList.toggle("mini", st.mini);
  }

  function go(p) {
    if (!isPage(p)) p = "processes";
    st.page = p;
    store("page", p);
    st.sel = null;
    tablesMoved();
    for (const b of $("rail").querySelectorAll("button")) b.classList.toggle("on", b.dataset.page === p);
    for (const id of ALL_PAGES) $("pg-" + id).classList.toggle("on", id === p);
    $("pageTitle").textContent = t(p);
    const view = views[p];
    if (view && view.enter) view.enter();
    if (p === "settings") buildSettings();
    buildCmdbar();
    render();
  }
  function step(by) {
    const i = ALL_PAGES.indexOf(st.page);
    go(ALL_PAGES[(i + by + ALL_PAGES.length) % ALL_PAGES.length]);
  }

  function commandButton(c) {
    return el(
      "button",
      {
        type: "button",
        class: c.danger ? "cmd danger" : "cmd",
        disabled: c.disabled,
        "data-cmd": c.id,
        on: {
          click: () => {
            if (!c.disabled) c.run();
          },
        },
      },
      icon(c.icon),
      el("span", { text: t(c.text) }),
    );
  }
  // The frame's own buttons (Refresh, Pause) close the bar; a view puts its
  // commands before them.
  function buildCmdbar() {
    const bar = $("cmdbar");
    const p = st.page;
    if (p === "settings") {
      bar.replaceChildren();
      return;
    }
    const view = views[p];
    const items = view && view.commands ? view.commands() : [];
    items.push({
      id: "refresh",
      icon: "refresh",
      text: "refresh",
      run: () => (view && view.refresh ? view.refresh() : tick()),
    });
    if (p !== "services" && p !== "startup") {
      const paused = st.speed === "paused";
      items.push({ id: "pause", icon: paused ? "play" : "pause", text: paused ? "resume" : "pause", run: togglePause });
    }
    bar.replaceChildren(...items.map(commandButton));
    fitCmdbar();
  }
  // A bar too long for one line shows its last buttons as icons, their words as tooltips.
  function fitCmdbar() {
    const buttons = [...$("cmdbar").children];
    for (const b of buttons) {
      b.classList.remove("bare");
      b.removeAttribute("title");
    }
    const wraps = () => buttons.length > 1 && buttons.at(-1).offsetTop !== buttons[0].offsetTop;
    for (let i = buttons.length - 1; i >= 0 && wraps(); i--) {
      buttons[i].classList.add("bare");
      buttons[i].title = buttons[i].textContent;
    }
  }

  function togglePause() {
    if (st.speed === "paused") {
      st.speed = setting("speedBefore", isRunningSpeed, "normal");
    } else {
      store("speedBefore", st.speed);
      st.speed = "paused";
    }
    store("speed", st.speed);
    schedule();
    buildCmdbar();
  }

  function schedule() {
    clearInterval(st.timer);
    st.timer = null;
    const period = SPEEDS[st.speed];
    if (period)
      st.timer = setInterval(() => {
        if (!document.hidden) tick();
      }, period);
  }

  function setWindowOnTop(on) {
    call("tolvi_window_ctl", { op: on ? "ontop" : "notontop" }).catch(() => {});
  }

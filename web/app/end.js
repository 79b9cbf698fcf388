  // Handlers.
  function bind() {
    $("railToggle").addEventListener("click", () => {
      st.mini = !st.mini;
      store("mini", st.mini);
      $("rail").classList.toggle("mini", st.mini);
    });
    const q = $("q");
    let qTimer = 0;
    q.addEventListener("input", () => {
      const v = q.value.trim();
      clearTimeout(qTimer);
      qTimer = setTimeout(() => {
        st.q = v;
        render();
      }, 120);
    });
    $("scrim").addEventListener("click", (e) => {
      if (e.target === e.currentTarget) closeDialog();
    });
    document.addEventListener("click", (e) => {
      if (!$("ctx").contains(e.target)) hideMenu();
    });
    for (const id of Object.values(TABLES)) bindTable(id);
    document.addEventListener("keydown", (e) => {
      const mod = e.ctrlKey || e.metaKey;
      const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
      if (key === "Escape") {
        hideMenu();
        closeDialog();
        if (document.activeElement === q) {
          q.value = "";
          clearTimeout(qTimer);
          st.q = "";
          render();
        }
        return;
      }
      if (!$("scrim").hidden) return;
      if (mod && key === "f") {
        e.preventDefault();
        q.focus();
        q.select();
      } else if (key === "F5" || (mod && key === "r")) {
        e.preventDefault();
        tick();
      } else if ((e.altKey || e.ctrlKey) && key === "n") {
        e.preventDefault();
        runTask();
      } else if (e.ctrlKey && key === "Tab") {
        e.preventDefault();
        step(e.shiftKey ? -1 : 1);
      } else if (!document.activeElement?.matches("input, select, textarea") && tableKeys(e)) {
        e.preventDefault();
      }
    });
    document.addEventListener("visibilitychange", () => {
      if (!document.hidden) tick();
    });
    new ResizeObserver(fitCmdbar).observe($("cmdbar").parentElement);
    window.addEventListener("resize", () => {
      if (st.page === "performance") render();
      else if (TABLES[st.page]) redrawTable($(TABLES[st.page]));
    });
    systemDark.addEventListener("change", () => {
      applyTheme();
      render();
    });
  }

  // Start.
  $("app").hidden = false;
  applyTheme();
  applyLang();
  bind();
  if (st.opt.onTop) setWindowOnTop(true);
  tick().then(() => {
    go(st.page);
    setTimeout(tick, 400);
    call("tolvi_app_ready").catch((e) => toast("ready: " + errorText(e)));
  });
  go(st.page);
  schedule();

  window.__sysmon = {
    S,
    st,
    views,
    t,
    nf,
    pct,
    bytes,
    mb,
    rate,
    bits,
    dur,
    when,
    hue,
    el,
    icon,
    sortBy,
    niceMax,
    draw,
    realInterfaces,
    localDate,
    dialog,
    closeDialog,
    toast,
    go,
    render,
    tick,
    rowKeys,
    schedule,
    togglePause,
    call,
    errorText,
    push,
    store,
    stored,
    lang: () => L,
  };
})();

  // Selection: what a row key stands for in the last grouping.
  function selPids() {
    const key = st.sel;
    if (typeof key !== "string") return [];
    const rest = key.slice(2);
    if (key.startsWith("p:")) return [Number(rest)];
    const group = key.startsWith("g:") ? st.groups.get(rest) : key.startsWith("u:") ? st.userGroups.get(rest) : null;
    return group ? group.pids.slice() : [];
  }
  const procById = (pid) => st.procs.find((p) => p.pid === pid) ?? null;
  function selName() {
    const key = st.sel ?? "";
    const rest = key.slice(2);
    if (key.startsWith("p:")) {
      const p = procById(Number(rest));
      return p ? String(p.name ?? "") : rest;
    }
    return key.startsWith("g:") ? rest.replace(/^[ab]:/, "") : rest;
  }
  const TABLES = {
    processes: "tProc",
    details: "tDetails",
    users: "tUsers",
    history: "tHistory",
    services: "tServices",
    startup: "tStartup",
  };
  function select(key) {
    st.sel = key;
    const id = TABLES[st.page];
    if (id) for (const tr of $(id).querySelectorAll("tr[data-key]")) markSelected(tr, tr.dataset.key === key);
    buildCmdbar();
  }
  function moveSelection(by) {
    const id = TABLES[st.page];
    if (!id) return;
    // Over every row of the table, drawn or not.
    const keys = rowKeys($(id));
    if (!keys.length) return;
    const at = keys.indexOf(st.sel);
    const next = keys[Math.min(keys.length - 1, Math.max(0, (at < 0 ? -1 : at) + by))];
    select(next);
    revealKey($(id), next);
  }
  function toggleOpen(key, open = !st.open.has(key)) {
    if (open) st.open.add(key);
    else st.open.delete(key);
    render();
    buildCmdbar();
  }
  function setAllOpen() {
    if (st.open.size) st.open.clear();
    else for (const g of st.groups.values()) if (g.pids.length > 1) st.open.add(g.key);
    render();
    buildCmdbar();
  }

  // Actions on the selected processes.
  function endProcesses(tree) {
    const pids = selPids();
    if (!pids.length) return;
    const body = tree
      ? t("confirmTreeBody")
      : pids.length > 1
        ? t("confirmGroupBody", { c: nf(pids.length) })
        : t("confirmEndBody");
    dialog(
      [el("h2", { text: t("confirmEnd", { n: selName() }) }), el("p", { text: body })],
      [
        { text: t("cancel") },
        {
          text: t(tree ? "endTree" : "endTask"),
          primary: true,
          action: async () => {
            const answers = await Promise.all(
              pids.map((pid) =>
                call("sysmon_kill", { pid, tree }).then(
                  (v) => num(obj(v).ended),
                  () => 0,
                ),
              ),
            );
            const ended = answers.reduce((a, b) => a + b, 0);
            toast(ended > 0 ? t("ended", { n: nf(ended) }) : t("endFailed"));
            st.sel = null;
            buildCmdbar();
            render();
            tick();
          },
        },
      ],
    );
  }
  async function setPriority(level) {
    const pids = selPids();
    if (!pids.length) return;
    const done = await Promise.all(
      pids.map((pid) =>
        call("sysmon_priority", { pid, level }).then(
          () => true,
          () => false,
        ),
      ),
    );
    toast(t(done.includes(true) ? "prioDone" : "prioFail"));
  }
  function efficiency() {
    if (!selPids().length) return;
    if (!st.opt.askEff) {
      setPriority("efficiency");
      return;
    }
    dialog(
      [el("h2", { text: t("effAsk", { n: selName() }) }), el("p", { text: t("effBody") })],
      [{ text: t("cancel") }, { text: t("efficiency"), primary: true, action: () => setPriority("efficiency") }],
    );
  }
  function runTask() {
    const input = el("input", { id: "runIn", type: "text", dir: "ltr", autocomplete: "off", spellcheck: "false" });
    dialog(
      [el("h2", { text: t("runTask") }), el("p", { text: t("runHint") }), input],
      [
        { text: t("cancel") },
        {
          text: t("run"),
          primary: true,
          action: () => {
            call("sysmon_run", { cmd: input.value }).then(
              () => {
                if (st.opt.minimizeOnUse) call("tolvi_window_ctl", { op: "minimize" }).catch(() => {});
              },
              (e) => toast(errorText(e)),
            );
          },
        },
      ],
    );
    input.addEventListener("keydown", (e) => {
      if (e.key !== "Enter") return;
      e.preventDefault();
      $("dlg").querySelector(".foot .primary")?.click();
    });
    setTimeout(() => input.focus(), 30);
  }
  function properties() {
    const pids = selPids();
    const p = pids.length === 1 ? procById(pids[0]) : null;
    if (!p) return;
    const name = String(p.name ?? "");
    const cmd = String(p.cmd ?? "");
    let parent = t("none");
    if (p.ppid != null) {
      const up = procById(p.ppid);
      parent = String(p.ppid) + (up ? " (" + String(up.name ?? "") + ")" : "");
    }
    const facts = [
      ["pid", String(p.pid)],
      ["ppid", parent],
      ["status", statusText(p.status)],
      ["user", p.user == null ? t("none") : String(p.user)],
      ["cpu", pct(num(p.cpu), 1)],
      ["memory", mb(p.mem)],
      ["vmem", mb(p.vmem)],
      ["started", when(p.start)],
      ["runtime", dur(p.run)],
      ["path", p.exe ? String(p.exe) : t("none")],
      ["cmd", cmd || t("none")],
    ];
    dialog(
      [
        el("h2", { class: "iso", text: name }),
        el(
          "dl",
          { class: "facts" },
          facts.flatMap(([k, v]) => [
            el("dt", { text: t(k) }),
            el("dd", { class: k === "path" || k === "cmd" ? "mono" : null, text: v }),
          ]),
        ),
      ],
      [
        { text: t("copyCmd"), action: () => copyText(cmd || name) },
        { text: t("close"), primary: true },
      ],
      true,
    );
  }
  function copyText(value) {
    const fallback = () => {
      const area = el("textarea", { class: "offscreen" });
      area.value = value;
      document.body.append(area);
      area.select();
      try {
        document.execCommand("copy");
        toast(t("copied"));
      } catch {
        // Nothing more can be done without a clipboard.
      } finally {
        area.remove();
      }
    };
    if (navigator.clipboard && typeof navigator.clipboard.writeText === "function") {
      navigator.clipboard.writeText(value).then(() => toast(t("copied")), fallback);
    } else {
      fallback();
    }
  }

  // Context menu for the selected row, kept 6 px inside the window.
  function openMenu(x, y) {
    const pids = selPids();
    const one = pids.length === 1;
    const p = one ? procById(pids[0]) : null;
    const item = (drawing, label, run) =>
      el(
        "button",
        {
          type: "button",
          class: "mi",
          on: {
            click: () => {
              hideMenu();
              run();
            },
          },
        },
        icon(drawing),
        el("span", { text: label }),
      );
    const sep = () => el("div", { class: "sep" });
    const prio = (level) => item("performance", t("prio") + ": " + t("prio_" + level), () => setPriority(level));
    const menu = $("ctx");
    const items = [
      item("end", t("endTask"), () => endProcesses(false)),
      one ? item("tree", t("endTree"), () => endProcesses(true)) : null,
      sep(),
      item("copy", t("copyName"), () => copyText(selName())),
      one ? item("copy", t("copyPid"), () => copyText(String(pids[0]))) : null,
      p && p.cmd ? item("copy", t("copyCmd"), () => copyText(String(p.cmd))) : null,
      sep(),
      item("leaf", t("efficiency"), efficiency),
      prio("low"),
      prio("normal"),
      prio("high"),
      one ? sep() : null,
      one ? item("info", t("props"), properties) : null,
    ];
    menu.replaceChildren(...items.filter(Boolean));
    menu.hidden = false;
    menu.style.left = "0px";
    menu.style.top = "0px";
    const box = menu.getBoundingClientRect();
    menu.style.left = Math.max(0, Math.min(x, innerWidth - box.width - 6)) + "px";
    menu.style.top = Math.max(0, Math.min(y, innerHeight - box.height - 6)) + "px";
  }
  function hideMenu() {
    $("ctx").hidden = true;
  }

  // Command bar of every page but Settings, before Refresh and Pause.
  function tableCommands(page) {
    const count = selPids().length;
    const on = (...pages) => pages.includes(page);
    const items = [{ id: "runTask", icon: "run", text: "runTask", run: runTask }];
    if (on("processes", "details"))
      items.push({ id: "efficiency", icon: "leaf", text: "efficiency", disabled: count === 0, run: efficiency });
    if (on("history")) items.push({ id: "clearHistory", icon: "end", text: "clearHistory", run: clearHistory });
    if (on("processes", "details", "users"))
      items.push({
        id: "endTask",
        icon: "end",
        text: "endTask",
        danger: true,
        disabled: count === 0,
        run: () => endProcesses(false),
      });
    if (on("processes", "details"))
      items.push({
        id: "endTree",
        icon: "tree",
        text: "endTree",
        disabled: count !== 1,
        run: () => endProcesses(true),
      });
    if (on("processes", "details", "users"))
      items.push({ id: "props", icon: "info", text: "props", disabled: count !== 1, run: properties });
    if (on("processes")) {
      const any = st.open.size > 0;
      items.push({
        id: "expand",
        icon: any ? "collapse" : "expand",
        text: any ? "collapseAll" : "expandAll",
        run: setAllOpen,
      });
    }
    return items;
  }

  // Clicks on rows are taken by each table once, so rows can be rebuilt freely.
  function bindTable(id) {
    const table = $(id);
    const keyed = (e) => e.target.closest("tr[data-key]");
    table.addEventListener("click", (e) => {
      const toggle = e.target.closest("[data-toggle]");
      const tr = keyed(e);
      if (!tr) return;
      select(tr.dataset.key);
      if (toggle) toggleOpen(toggle.dataset.toggle);
    });
    table.addEventListener("dblclick", (e) => {
      const tr = keyed(e);
      if (!tr || e.target.closest("[data-toggle]")) return;
      const chev = tr.querySelector("[data-toggle]");
      if (chev && chev.style.visibility !== "hidden") toggleOpen(chev.dataset.toggle);
      else if (tr.dataset.key.startsWith("p:") || selPids().length === 1) properties();
    });
    table.addEventListener("contextmenu", (e) => {
      const tr = keyed(e);
      if (!tr) return;
      e.preventDefault();
      select(tr.dataset.key);
      openMenu(e.clientX, e.clientY);
    });
  }
  function tableKeys(e) {
    if (e.key === "Delete") {
      if (!selPids().length) return false;
      endProcesses(e.shiftKey);
    } else if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      moveSelection(e.key === "ArrowDown" ? 1 : -1);
    } else if (e.key === "ArrowRight" || e.key === "ArrowLeft") {
      const key = st.sel ?? "";
      if (!key.startsWith("g:") && !key.startsWith("u:")) return false;
      toggleOpen(key, (e.key === "ArrowRight") === (document.documentElement.dir !== "rtl"));
    } else {
      return false;
    }
    return true;
  }

  const tablePage = (page, draw, more) => ({ render: draw, commands: () => tableCommands(page), ...more });
  views.processes = tablePage("processes", renderProcesses);
  views.details = tablePage("details", renderDetails);
  views.users = tablePage("users", renderUsers);
  views.history = tablePage("history", renderHistory);
  for (const [name, draw] of [
    ["services", renderServices],
    ["startup", renderStartup],
  ]) {
    views[name] = tablePage(name, draw, {
      enter: () => {
        if (st[name] === null && !listsLoading.has(name)) loadList(name);
      },
      refresh: () => loadList(name),
    });
  }

  // The service and start-up lists are read once per load and again on Refresh;
  // only the answer to the latest request is kept.
  const listRequests = { services: 0, startup: 0 };
  const listsLoading = new Set();
  function toList(v) {
    if (Array.isArray(v)) return v.filter(isObj);
    return isObj(v) ? [v] : [];
  }
  function loadList(name) {
    const n = ++listRequests[name];
    listsLoading.add(name);
    render();
    call("sysmon_" + name)
      .then(
        (answer) => toList(obj(answer)[name]),
        () => [],
      )
      .then((rows) => {
        if (n !== listRequests[name]) return;
        st[name] = rows;
        listsLoading.delete(name);
        render();
      });
  }
  const str = (v) => (v == null ? "" : String(v));
  function serviceState(status) {
    const s = lower(status);
    if (s.startsWith("running") || s.startsWith("active")) return "running";
    if (["stopped", "inactive", "dead", "failed", "exited"].some((w) => s.includes(w))) return "stopped";
    return "other";
  }
  function startKind(type) {
    const s = lower(type);
    if (s.includes("auto")) return t("auto");
    if (s.includes("manual")) return t("manual");
    if (s.includes("disabled") || s.includes("masked")) return t("disabled");
    return str(type) || t("none");
  }
  // A list view: a loading row until its list is read, then the entries that match the
  // search, sorted, or the view's text for none.
  function renderList(name, cols, view) {
    const table = $(TABLES[name]);
    if (listsLoading.has(name) || st[name] === null) {
      fillTable(table, name, cols, [wideRow("loading", t("loading"), cols.length)]);
      return;
    }
    const q = lower(st.q);
    const entries = st[name].map(view.entry);
    const shown = sortBy(
      entries.filter((e) => lower(view.searched(e)).includes(q)),
      ...st.sort[name],
    );
    const rows = shown.map((e) => plainRow(e.name, view.cells(e)));
    if (!rows.length) rows.push(wideRow("none", t(view.none(entries)), cols.length));
    fillTable(table, name, cols, rows);
  }
  function renderServices() {
    renderList(
      "services",
      [
        { key: "name", text: "name", width: 260 },
        { key: "desc", text: "desc" },
        { key: "state", text: "status", width: 150 },
        { key: "start", text: "startType", width: 150 },
      ],
      {
        entry: (e) => ({
          name: str(e.Name),
          desc: str(e.DisplayName),
          status: str(e.Status),
          state: serviceState(e.Status),
          start: startKind(e.StartType),
        }),
        searched: (e) => e.name + " " + e.desc,
        cells: (e) => [
          spanCell("mono", e.name, e.name),
          spanCell("iso", e.desc, e.desc),
          { v: t("sv_" + e.state), cls: e.state === "running" ? "stat-run" : "stat-stop", title: e.status },
          cell(e.start),
        ],
        none: (entries) => (entries.length ? "noRows" : "services_none"),
      },
    );
  }
  function renderStartup() {
    renderList(
      "startup",
      [
        { key: "name", text: "name", width: 240 },
        { key: "command", text: "command" },
        { key: "location", text: "location", width: 260 },
        { key: "enabled", text: "state", width: 120 },
      ],
      {
        entry: (e) => ({
          name: str(e.Name),
          command: str(e.Command),
          location: str(e.Location),
          enabled: e.Enabled === false ? 0 : 1,
        }),
        searched: (e) => e.name + " " + e.command,
        cells: (e) => [
          spanCell("iso", e.name, e.name),
          spanCell("mono", e.command, e.command),
          spanCell("mono", e.location, e.location),
          e.enabled ? cell(t("on"), null, "stat-run") : cell(t("off"), null, "stat-stop"),
        ],
        none: () => "startup_none",
      },
    );
  }

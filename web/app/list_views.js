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
    call("sysmon_" + name).then((answer) => toList(obj(answer)[name]), () => []).then((rows) => {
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
  function renderServices() {
    const table = $("tServices");
    const cols = [
      { key: "name", text: "name", width: 260 },
      { key: "desc", text: "desc" },
      { key: "state", text: "status", width: 150 },
      { key: "start", text: "startType", width: 150 },
    ];
    if (listsLoading.has("services") || st.services === null) {
      fillTable(table, "services", cols, [wideRow("loading", t("loading"), 4)]);
      return;
    }
    const q = lower(st.q);
    const entries = st.services.map((e) => ({
      name: str(e.Name), desc: str(e.DisplayName), status: str(e.Status), state: serviceState(e.Status), start: startKind(e.StartType),
    }));
    const shown = sortBy(entries.filter((e) => lower(e.name + " " + e.desc).includes(q)), ...st.sort.services);
    const rows = shown.map((e) => plainRow(e.name, [
      spanCell("mono", e.name, e.name),
      spanCell("iso", e.desc, e.desc),
      { v: t("sv_" + e.state), cls: e.state === "running" ? "stat-run" : "stat-stop", title: e.status },
      cell(e.start),
    ]));
    if (!rows.length) rows.push(wideRow("none", t(entries.length ? "noRows" : "services_none"), 4));
    fillTable(table, "services", cols, rows);
  }
  function renderStartup() {
    const table = $("tStartup");
    const cols = [
      { key: "name", text: "name", width: 240 },
      { key: "command", text: "command" },
      { key: "location", text: "location", width: 260 },
      { key: "enabled", text: "state", width: 120 },
    ];
    if (listsLoading.has("startup") || st.startup === null) {
      fillTable(table, "startup", cols, [wideRow("loading", t("loading"), 4)]);
      return;
    }
    const q = lower(st.q);
    const entries = st.startup.map((e) => ({
      name: str(e.Name), command: str(e.Command), location: str(e.Location), enabled: e.Enabled === false ? 0 : 1,
    }));
    const shown = sortBy(entries.filter((e) => lower(e.name + " " + e.command).includes(q)), ...st.sort.startup);
    const rows = shown.map((e) => plainRow(e.name, [
      spanCell("iso", e.name, e.name),
      spanCell("mono", e.command, e.command),
      spanCell("mono", e.location, e.location),
      e.enabled ? cell(t("on"), null, "stat-run") : cell(t("off"), null, "stat-stop"),
    ]));
    if (!rows.length) rows.push(wideRow("none", t("startup_none"), 4));
    fillTable(table, "startup", cols, rows);
  }


  // Processes: one group per section and name, in sections by window list or owner.
  function buildGroups() {
    const windowed = windowList();
    const groups = new Map();
    for (const p of st.procs) {
      if (!matches(p)) continue;
      const name = String(p.name ?? "");
      const sec = st.me != null && p.user === st.me ? "a" : "b";
      const id = sec + ":" + name;
      let g = groups.get(id);
      if (!g) {
        g = {
          key: "g:" + id,
          sec,
          name,
          cpu: 0,
          mem: 0,
          disk: 0,
          gpu: 0,
          pids: [],
          kids: [],
          status: p.status,
          app: false,
        };
        groups.set(id, g);
      }
      g.cpu += num(p.cpu);
      g.mem += num(p.mem);
      g.disk += p.rdps + p.wrps;
      g.gpu = Math.min(100, g.gpu + gpuShare(p.pid));
      g.pids.push(p.pid);
      g.kids.push(p);
      if (p.status === "running") g.status = "running";
      if (windowed && windowed.has(p.pid)) g.app = true;
    }
    st.groups = groups;
    return [...groups.values()];
  }
  function renderProcesses() {
    if (!st.snap) return;
    const total = totalMemory();
    const gpu = gpuKnown();
    const groups = sortBy(buildGroups(), ...st.sort.processes);
    const totals = headTotals();
    const cols = [
      { key: "name", text: "name" },
      { key: "status", text: "status", width: 150 },
      { key: "cpu", text: "cpu", width: 100, num: true, total: totals.cpu },
      { key: "mem", text: "memory", width: 120, num: true, total: totals.mem },
      { key: "disk", text: "disk", width: 120, num: true, total: totals.disk },
      { key: "gpu", text: "gpu", width: 100, num: true, total: totals.gpu },
    ];
    const windowed = windowList();
    const sections = windowed
      ? [
          ["apps", (g) => g.app],
          ["background", (g) => !g.app && g.sec === "a"],
          ["winproc", (g) => !g.app && g.sec === "b"],
        ]
      : [
          ["yours", (g) => g.sec === "a"],
          ["system", (g) => g.sec === "b"],
        ];
    const rows = [];
    for (const [text, belongs] of sections) {
      const members = groups.filter(belongs);
      if (!members.length) continue;
      rows.push(wideRow("sec:" + text, t(text) + " (" + nf(members.length) + ")", 6, "sec"));
      for (const g of members) {
        const several = g.pids.length > 1;
        const open = several && st.open.has(g.key);
        rows.push(
          row(g.key, "grp", () => [
            made(JSON.stringify([g.name, several && g.pids.length, open]), () =>
              lineCell(
                { title: g.name },
                expander(g.key, several),
                square(g.name, 55, 45, "app"),
                nameSpan(g.name),
                several ? el("span", { class: "muted", text: " (" + nf(g.pids.length) + ")" }) : null,
              ),
            ),
            several ? cell("") : statusCell(g.status),
            numCell(g.cpu, pct1, g.cpu / 100),
            numCell(g.mem, mb, (g.mem / total) * 4),
            numCell(g.disk, diskText, g.disk / (50 * 1048576)),
            numCell(gpu ? g.gpu : "", gpu ? pct1 : null, g.gpu / 100),
          ]),
        );
        if (!open) continue;
        for (const p of sortBy(g.kids.slice(), "cpu", -1)) {
          const cmd = String(p.cmd ?? "");
          rows.push(
            row("p:" + p.pid, "member", () => [
              { v: cmd || String(p.name ?? ""), inner: "mono", title: cmd },
              statusCell(p.status),
              numCell(num(p.cpu), pct1, num(p.cpu) / 100),
              numCell(p.mem, mb, (num(p.mem) / total) * 4),
              numCell(p.rdps + p.wrps, diskText),
              numCell(gpu ? gpuShare(p.pid) : "", gpu ? pct1 : null),
            ]),
          );
        }
      }
    }
    if (!rows.length) rows.push(wideRow("none", t("noRows"), 6));
    fillTable($("tProc"), "processes", cols, rows);
  }

  function renderDetails() {
    if (!st.snap) return;
    const total = totalMemory();
    const cols = [
      { key: "name", text: "name", width: 200 },
      { key: "pid", text: "pid", width: 80, num: true },
      { key: "status", text: "status", width: 110 },
      { key: "user", text: "user", width: 120 },
      { key: "cpu", text: "cpu", width: 80, num: true },
      { key: "mem", text: "memory", width: 110, num: true },
      { key: "vmem", text: "vmem", width: 120, num: true },
      { key: "rdps", text: "read", width: 100, num: true },
      { key: "wrps", text: "write", width: 100, num: true },
      { key: "start", text: "started", width: 170 },
      { key: "cmd", text: "cmd" },
    ];
    const procs = sortBy(st.procs.filter(matches), ...st.sort.details);
    const rows = procs.map((p) => {
      const name = String(p.name ?? "");
      const cmd = String(p.cmd ?? "");
      return row("p:" + p.pid, null, () => [
        spanCell("iso", name, p.exe ? String(p.exe) : name),
        numCell(p.pid, nfNum),
        statusCell(p.status),
        cell(p.user == null ? t("none") : String(p.user)),
        numCell(num(p.cpu), pct1, num(p.cpu) / 100),
        numCell(p.mem, mb, (num(p.mem) / total) * 4),
        numCell(p.vmem, mb),
        numCell(p.rdps, rate),
        numCell(p.wrps, rate),
        cell(p.start, when),
        spanCell("mono", cmd, cmd),
      ]);
    });
    if (!rows.length) rows.push(wideRow("none", t("noRows"), 11));
    fillTable($("tDetails"), "details", cols, rows);
  }

  const USER_MEMBERS = 400;
  function buildUserGroups() {
    const users = new Map();
    for (const p of st.procs) {
      if (!matches(p)) continue;
      const name = p.user == null ? t("none") : String(p.user);
      let u = users.get(name);
      if (!u) users.set(name, (u = { key: "u:" + name, name, count: 0, cpu: 0, mem: 0, disk: 0, pids: [], kids: [] }));
      u.count++;
      u.cpu += num(p.cpu);
      u.mem += num(p.mem);
      u.disk += p.rdps + p.wrps;
      u.pids.push(p.pid);
      u.kids.push(p);
    }
    st.userGroups = users;
    return [...users.values()];
  }
  function renderUsers() {
    if (!st.snap) return;
    const total = totalMemory();
    const totals = headTotals();
    const cols = [
      { key: "name", text: "user" },
      { key: "count", text: "count", width: 130, num: true },
      { key: "cpu", text: "cpu", width: 120, num: true, total: totals.cpu },
      { key: "mem", text: "memory", width: 140, num: true, total: totals.mem },
      { key: "disk", text: "disk", width: 140, num: true },
    ];
    const rows = [];
    for (const u of sortBy(buildUserGroups(), ...st.sort.users)) {
      const open = st.open.has(u.key);
      const mine = u.name === st.me;
      rows.push(
        row(u.key, "grp", () => [
          made(JSON.stringify([u.name, open, mine]), () =>
            lineCell(
              { title: u.name },
              expander(u.key, true),
              square(u.name, 45, 42, "users"),
              nameSpan(u.name),
              mine ? el("span", { class: "muted", text: " (" + t("yours") + ")" }) : null,
            ),
          ),
          numCell(u.count, nf),
          numCell(u.cpu, pct1, u.cpu / 100),
          numCell(u.mem, mb, (u.mem / total) * 2),
          numCell(u.disk, rate),
        ]),
      );
      if (!open) continue;
      for (const p of sortBy(u.kids.slice(), "cpu", -1).slice(0, USER_MEMBERS)) {
        const name = String(p.name ?? "");
        rows.push(
          row("p:" + p.pid, "member", () => [
            made(JSON.stringify([name, p.pid]), () =>
              lineCell(null, nameSpan(name), el("span", { class: "muted", text: " " + nf(num(p.pid)) })),
            ),
            cell(""),
            numCell(num(p.cpu), pct1),
            numCell(p.mem, mb),
            numCell(p.rdps + p.wrps, rate),
          ]),
        );
      }
    }
    if (!rows.length) rows.push(wideRow("none", t("noRows"), 5));
    fillTable($("tUsers"), "users", cols, rows);
  }

  function renderHistory() {
    $("histSince").textContent = t("since", { d: when(st.usage ? st.usage.since : Math.floor(Date.now() / 1000)) });
    const cols = [
      { key: "name", text: "name" },
      { key: "cpu", text: "cpuTime", width: 160, num: true },
      { key: "read", text: "readTotal", width: 160, num: true },
      { key: "write", text: "writeTotal", width: 160, num: true },
    ];
    const q = lower(st.q);
    const apps = st.usage ? [...st.usage.apps].map(([name, e]) => ({ name, ...e })) : [];
    const shown = sortBy(
      apps.filter((a) => a.cpu >= 1 && lower(a.name).includes(q)),
      ...st.sort.history,
    );
    const rows = shown.map((a) =>
      plainRow(a.name, [
        made(a.name, () => lineCell({ title: a.name }, square(a.name, 55, 45, "app"), nameSpan(a.name))),
        numCell(a.cpu, dur),
        numCell(a.read, bytes),
        numCell(a.write, bytes),
      ]),
    );
    if (!rows.length) rows.push(wideRow("none", t("noRows"), 4));
    fillTable($("tHistory"), "history", cols, rows);
  }
  function clearHistory() {
    st.usage = { since: Math.floor(Date.now() / 1000), apps: new Map() };
    saveUsage();
    render();
  }

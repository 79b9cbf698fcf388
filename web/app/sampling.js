  // Sampling.
  function push(series, v) {
    series.push(v);
    if (series.length > HN) series.splice(0, series.length - HN);
  }
  function takeSample(snap, plist) {
    const now = performance.now();
    st.dt = st.snap ? Math.max(0.05, (now - st.lastAt) / 1000) : 1;
    st.lastAt = now;
    st.snap = obj(snap);
    const pl = obj(plist);
    st.procs = list(pl.processes).filter(isObj);
    st.self = num(pl.self);
    if (st.me == null) {
      const mine = st.procs.find((p) => p.pid === st.self);
      if (mine && typeof mine.user === "string") st.me = mine.user;
    }
    let r = 0;
    let w = 0;
    for (const p of st.procs) {
      p.rdps = num(p.read) / st.dt;
      p.wrps = num(p.written) / st.dt;
      r += p.rdps;
      w += p.wrps;
    }
    st.diskRate = { r, w };

    const h = st.hist;
    const cpu = obj(st.snap.cpu);
    const memory = obj(st.snap.memory);
    push(h.cpu, num(cpu.usage));
    push(h.mem, num(memory.total) ? (num(memory.used) / memory.total) * 100 : 0);
    push(h.diskR, r);
    push(h.diskW, w);
    list(cpu.cores).forEach((core, i) => {
      h.cores[i] ??= [];
      push(h.cores[i], num(obj(core).usage));
    });
    for (const n of list(st.snap.networks)) {
      const rec = obj(n);
      const name = String(rec.name ?? "");
      let series = h.net.get(name);
      if (!series) h.net.set(name, (series = { rx: [], tx: [] }));
      push(series.rx, num(rec.rx_per_s));
      push(series.tx, num(rec.tx_per_s));
    }
    push(
      h.temp,
      list(st.snap.temps).reduce((top, x) => Math.max(top, num(obj(x).c)), 0),
    );
    countUsage();
  }
  function countUsage() {
    const now = Date.now();
    st.usage ??= { since: Math.floor(now / 1000), apps: new Map() };
    const n = num(obj(st.snap.cpu).logical) || 1;
    const windowed = st.appPids && st.appPids.size > 0 ? st.appPids : null;
    for (const p of st.procs) {
      if (!st.opt.histAll && windowed && !windowed.has(p.pid)) continue;
      const name = String(p.name ?? "");
      let e = st.usage.apps.get(name);
      if (!e) st.usage.apps.set(name, (e = { cpu: 0, read: 0, write: 0 }));
      e.cpu += (num(p.cpu) / 100) * n * st.dt;
      e.read += num(p.read);
      e.write += num(p.written);
    }
    if (st.usageSavedAt === null || now - st.usageSavedAt > USAGE_SAVE_EVERY) {
      st.usageSavedAt = now;
      saveUsage();
    }
  }
  function keepGpus(answer) {
    const v = obj(answer);
    st.gpus = list(v.gpus).filter(isObj);
    st.gpuProcs = new Map(Object.entries(obj(v.procs)).map(([pid, share]) => [pid, num(share)]));
    for (const gpu of st.gpus) {
      const id = String(gpu.id ?? "");
      let h = st.hist.gpu.get(id);
      if (!h) st.hist.gpu.set(id, (h = { util: [], mem: [], eng: new Map() }));
      push(h.util, num(gpu.util));
      push(h.mem, num(gpu.ded_total) ? num(gpu.ded_used) : num(gpu.shared_used));
      for (const [name, share] of Object.entries(obj(gpu.engines))) {
        let series = h.eng.get(name);
        if (!series) h.eng.set(name, (series = []));
        push(series, num(share));
      }
    }
  }
  function keepAppWindows(answer) {
    st.appPids = new Set(list(obj(answer).pids).filter(Number.isFinite));
  }
  // A call whose failure is ignored: it settles with {v} on success, else with null.
  function unlessFailed(name) {
    return call(name).then(
      (v) => ({ v }),
      () => null,
    );
  }
  function askAppWindows() {
    const now = Date.now();
    if (now - st.appsAt <= APP_WINDOWS_EVERY) return null;
    st.appsAt = now;
    return unlessFailed("sysmon_app_windows");
  }
  // One sample at a time: the timer, the visibility change, F5 and Refresh all
  // come here, and the in-flight mark is cleared whatever happens. Every call of
  // a sample leaves in one turn, in order, so their answers reach the page
  // together; the GPU and window-list answers count only for a sample that
  // succeeded, and are not waited for.
  async function tick() {
    if (st.busy) return;
    st.busy = true;
    try {
      const sample = Promise.all([call("sysmon_snapshot"), call("sysmon_processes")]);
      const gpus = unlessFailed("sysmon_gpus");
      const windows = askAppWindows();
      let answers;
      try {
        answers = await sample;
      } catch (e) {
        toast(errorText(e));
        return;
      }
      takeSample(...answers);
      gpus.then((answer) => answer && keepGpus(answer.v));
      if (windows) windows.then((answer) => answer && keepAppWindows(answer.v));
      render();
    } catch (e) {
      console.error(e);
    } finally {
      st.busy = false;
    }
  }

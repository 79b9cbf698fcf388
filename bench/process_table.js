"use strict";
// Renders the process tables of the System Monitor page with 3000 processes in
// headless chromium and reports the time per render next to a peer: the same
// Details rows written as one markup string into a detached table.
// Each table is timed on its first showing (once, with groups closed; also
// with the layout that follows, which the peer is given once too), then
// again with the same figures, after a sample in which every process's figures
// moved, and when a search that hid every row is cleared.
// Usage: node bench/process_table.js [processes] [rounds]. It only reports.
const h = require("../tests/web/harness");

const COUNT = Number(process.argv[2] ?? 3000);
const ROUNDS = Number(process.argv[3] ?? 20);

function machine() {
  const names = ["chromium", "code", "bash", "kworker", "systemd", "node", "python3", "ssh", "pipewire", "Xorg"];
  const processes = Array.from({ length: COUNT }, (_, i) => h.proc(100 + i, names[i % names.length] + (i % 7 ? "" : "-" + i), {
    cpu: (i % 13) / 3, mem: (i % 50) * 1048576, read: i % 9 ? 0 : 4096, written: i % 11 ? 0 : 8192,
    user: i % 3 ? "sara" : "root", status: i % 17 ? "sleeping" : "running", cmd: "/usr/bin/tool --option=" + i,
  }));
  return { processes, self: 100 };
}

(async () => {
  const browser = await h.launch();
  try {
    const s = await h.ready(browser, { answers: { sysmon_processes: machine() }, storage: { speed: "paused" } });
    // The page's clock is faked for the tests; time flows again for measuring.
    await s.page.clock.resume();
    const results = await s.page.evaluate((rounds) => {
      const { go, render, st } = window.__sysmon;
      const time = (fn, before = () => {}) => {
        const runs = [];
        for (let i = 0; i < rounds; i++) {
          before(i);
          const start = performance.now();
          fn();
          runs.push(performance.now() - start);
        }
        runs.sort((a, b) => a - b);
        return { median: runs[Math.floor(runs.length / 2)], worst: runs.at(-1) };
      };
      // A sample brings new records; every process's CPU and memory change.
      const base = st.procs;
      const sample = (n) => {
        st.procs = base.map((p, i) => ({ ...p, cpu: ((i + n) % 13) / 3, mem: p.mem + (n + 1) * 4096 }));
      };
      const hideAll = () => {
        st.q = "\u0001";
        render();
        st.q = "";
      };
      const out = {};
      for (const page of ["processes", "details", "users"]) {
        const start = performance.now();
        go(page);
        const first = performance.now() - start;
        out[page + " first"] = { median: first, worst: first };
        document.body.offsetHeight;
        const laid = performance.now() - start;
        out[page + " laid out"] = { median: laid, worst: laid };
        if (page === "processes") for (const g of st.groups.values()) st.open.add(g.key);
        if (page === "users") for (const u of st.userGroups.values()) st.open.add(u.key);
        render();
        out[page + " same"] = time(render);
        out[page + " sample"] = time(render, sample);
        out[page + " shown"] = time(render, hideAll);
        st.procs = base;
      }
      const esc = (v) => String(v).replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
      out.peer = time(() => {
        const table = document.createElement("table");
        table.innerHTML = "<tbody>" + st.procs.map((p) => "<tr>" + [p.name, p.pid, p.status, p.user, p.cpu, p.mem, p.vmem, p.rdps, p.wrps, p.start, p.cmd]
          .map((v) => "<td>" + esc(v) + "</td>").join("") + "</tr>").join("") + "</tbody>";
      });
      // The peer's rows laid out once in the shown page, beside "laid out" above.
      const start = performance.now();
      const table = document.createElement("table");
      table.className = "grid";
      table.innerHTML = "<tbody>" + st.procs.map((p) => "<tr>" + [p.name, p.pid, p.status, p.user, p.cpu, p.mem, p.vmem, p.rdps, p.wrps, p.start, p.cmd]
        .map((v) => "<td>" + esc(v) + "</td>").join("") + "</tr>").join("") + "</tbody>";
      document.querySelector(".page.on").append(table);
      document.body.offsetHeight;
      const laid = performance.now() - start;
      table.remove();
      out["peer laid out"] = { median: laid, worst: laid };
      return out;
    }, ROUNDS);
    const peer = results.peer.median;
    console.log(`process tables with ${COUNT} processes, ${ROUNDS} renders each (ms; ratio to the markup-string peer)`);
    for (const [name, r] of Object.entries(results)) {
      console.log(`${name.padEnd(18)} median ${r.median.toFixed(1).padStart(7)}  worst ${r.worst.toFixed(1).padStart(7)}  ratio ${(r.median / peer).toFixed(2)}`);
    }
    await s.context.close();
  } catch (e) {
    console.log("benchmark could not run: " + (e && e.message ? e.message : e));
  } finally {
    await browser.close();
  }
})();

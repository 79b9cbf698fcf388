  // Performance page: one tile per resource with a small chart, and the
  // selected tile's detail area.
  const NET_SKIP = ["lo", "veth", "docker", "br-", "virbr", "vnet", "cni", "flannel", "kube", "tap"];
  const ENGINE_ORDER = ["3D", "Copy", "VideoDecode", "VideoProcessing", "VideoEncode", "Compute"];
  const VOLUME_SKIP = ["/snap", "/boot/efi", "/var/lib/docker"];

  function niceMax(v) {
    if (!(v > 0)) return 1024;
    let p = 10 ** Math.floor(Math.log10(v));
    if (v / p >= 10) p *= 10;
    else if (v / p < 1) p /= 10;
    const m = v / p;
    return p * (m <= 1 ? 1 : m <= 2 ? 2 : m <= 5 ? 5 : 10);
  }
  const firstChar = (s) => Array.from(s)[0] ?? "";
  const deg = (v) => nf(num(v)) + t("deg");
  function realInterfaces(networks) {
    const real = list(networks)
      .filter(isObj)
      .filter((n) => {
        const name = lower(n.name);
        return n.virtual !== true && !NET_SKIP.some((w) => name.startsWith(w)) && !name.includes("loopback");
      });
    return sortBy(real, "", -1, (n) => num(n.rx_total) + num(n.tx_total)).slice(0, 8);
  }
  function gpuSub(g) {
    const util = g.util == null ? t("na") : pct(num(g.util));
    return " · " + util + (g.temp == null ? "" : " (" + deg(g.temp) + ")");
  }
  function buildTiles() {
    const snap = st.snap;
    const cpu = obj(snap.cpu);
    const memory = obj(snap.memory);
    const h = st.hist;
    const used = num(memory.used);
    const total = num(memory.total);
    const rates = st.diskRate ?? { r: 0, w: 0 };
    const tiles = [
      {
        id: "cpu",
        colour: "--cpu",
        name: t("cpu"),
        sub: pct(num(cpu.usage)) + "  " + nf(num(cpu.mhz) / 1000, 2) + " " + t("ghz"),
        series: [{ values: h.cpu }],
        max: 100,
      },
      {
        id: "mem",
        colour: "--mem",
        name: t("memory"),
        sub: bytes(used) + " / " + bytes(total) + " (" + pct((used / (total || 1)) * 100) + ")",
        series: [{ values: h.mem }],
        max: 100,
      },
      {
        id: "disk",
        colour: "--disk",
        name: t("disk"),
        sub: t("read") + " " + rate(rates.r) + " · " + t("write") + " " + rate(rates.w),
        series: [{ values: h.diskR }, { values: h.diskW, dashed: true, unfilled: true }],
        max: niceMax(Math.max(...h.diskR, ...h.diskW, 1)),
      },
    ];
    for (const n of realInterfaces(snap.networks)) {
      const name = str(n.name);
      const series = h.net.get(name) ?? { rx: [], tx: [] };
      tiles.push({
        id: "net:" + name,
        colour: "--net",
        name: t("network"),
        net: n,
        sub:
          name +
          " · " +
          firstChar(t("send")) +
          " " +
          bits(n.tx_per_s) +
          " " +
          firstChar(t("receive")) +
          " " +
          bits(n.rx_per_s),
        series: [{ values: series.rx }, { values: series.tx, dashed: true, unfilled: true }],
        max: niceMax(Math.max(...series.rx, ...series.tx, 1)),
      });
    }
    st.gpus.forEach((g, i) => {
      const id = str(g.id);
      tiles.push({
        id: "gpu:" + id,
        colour: "--gpu",
        name: t("gpu") + " " + nf(i),
        subName: str(g.name),
        sub: gpuSub(g),
        gpu: g,
        series: [{ values: st.hist.gpu.get(id)?.util ?? [] }],
        max: 100,
      });
    });
    if (list(snap.temps).length) {
      tiles.push({
        id: "temp",
        colour: "--temp",
        name: t("temps"),
        sub: t("hottest") + " " + deg(h.temp.at(-1) ?? 0),
        series: [{ values: h.temp }],
        max: 110,
      });
    }
    return tiles;
  }

  // Draws series of values on a canvas at the device's pixel ratio; the newest
  // value sits at the end edge, which is the left one in right-to-left.
  function draw(canvas, series, max, grid, colour) {
    const r = window.devicePixelRatio || 1;
    const w = Math.max(10, Math.round(canvas.clientWidth * r));
    const h = Math.max(10, Math.round(canvas.clientHeight * r));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    const g = canvas.getContext("2d");
    g.clearRect(0, 0, w, h);
    const css = getComputedStyle(document.documentElement);
    if (grid) {
      g.strokeStyle = css.getPropertyValue("--chart-grid").trim();
      g.lineWidth = 1;
      g.setLineDash([]);
      g.beginPath();
      for (let i = 1; i < 10; i++) {
        const y = Math.round((h * i) / 10) + 0.5;
        g.moveTo(0, y);
        g.lineTo(w, y);
      }
      for (let i = 1; i < 20; i++) {
        const x = Math.round((w * i) / 20) + 0.5;
        g.moveTo(x, 0);
        g.lineTo(x, h);
      }
      g.stroke();
    }
    const rtl = document.documentElement.dir === "rtl";
    const step = w / 59;
    const top = max > 0 ? max : 1;
    g.strokeStyle = g.fillStyle = css.getPropertyValue(colour).trim();
    for (const s of series) {
      const n = s.values.length;
      if (!n) continue;
      const points = s.values.map((v, i) => {
        const x = w - (n - 1 - i) * step;
        return [rtl ? w - x : x, h - Math.min(1, Math.max(0, num(v) / top)) * (h - 2 * r) - r];
      });
      const trace = () => {
        g.beginPath();
        points.forEach(([x, y], i) => (i ? g.lineTo(x, y) : g.moveTo(x, y)));
      };
      if (!s.unfilled) {
        trace();
        g.lineTo(points.at(-1)[0], h);
        g.lineTo(points[0][0], h);
        g.closePath();
        g.globalAlpha = 0.16;
        g.fill();
        g.globalAlpha = 1;
      }
      trace();
      g.lineWidth = 1.5 * r;
      g.setLineDash(s.dashed ? [4 * r, 3 * r] : []);
      g.stroke();
    }
  }

  // What the page last built, so a render rebuilds only what changed.
  const perf = { tiles: "", mode: "", tile: null, sub: null, charts: [], bodyNode: null, body: "" };
  function renderPerformance() {
    if (!st.snap) return;
    const tiles = buildTiles();
    // A missing tile shows the CPU one without forgetting the choice: the GPU
    // figures arrive after the first sample, so a chosen GPU tile comes back.
    const shown = tiles.find((x) => x.id === st.perfSel) ?? tiles[0];
    const box = $("perfList");
    const ids = tiles.map((x) => x.id).join("\n") + "\n" + L;
    if (ids !== perf.tiles) {
      perf.tiles = ids;
      box.replaceChildren(
        ...tiles.map((x) =>
          el(
            "button",
            {
              type: "button",
              class: "tile",
              "data-perf": x.id,
              style: `--tile:var(${x.colour})`,
              on: {
                click: () => {
                  st.perfSel = x.id;
                  store("perfSel", x.id);
                  render();
                },
              },
            },
            el("canvas", { width: "78", height: "46" }),
            el(
              "div",
              { class: "tinfo" },
              el("div", { class: "tname", text: x.name }),
              el("div", { class: "tsub line" }, nameSpan(""), el("span", { class: "rest" })),
            ),
          ),
        ),
      );
    }
    tiles.forEach((x, i) => {
      const button = box.children[i];
      button.classList.toggle("on", x === shown);
      // A tile's device name is cut before its figures are.
      const [name, rest] = button.querySelector(".tsub").children;
      name.textContent = x.subName ?? "";
      rest.textContent = x.sub;
      draw(button.querySelector("canvas"), x.series, x.max, false, x.colour);
    });
    renderDetail(shown);
  }

  function labelLine(start, end) {
    return el("div", { class: "cline" }, el("span", { text: start }), el("span", { class: "cend", text: end }));
  }
  function legend(first, second) {
    return el(
      "div",
      { class: "legend" },
      el("span", { class: "swatch" }),
      el("span", { text: t(first) }),
      el("span", { class: "swatch faint" }),
      el("span", { text: t(second) + " (- -)" }),
    );
  }
  function engineNames(g) {
    const names = Object.keys(obj(g.engines));
    const known = ENGINE_ORDER.filter((n) => names.includes(n));
    return [...known, ...names.filter((n) => !ENGINE_ORDER.includes(n))].slice(0, 4);
  }
  const hasText = (key) => own(S[L], key) || own(S.en, key);
  // Builds the detail structure for a mode; charts keep a way to find their
  // values and maximum, so later renders only redraw them.
  function buildDetail(tile) {
    const main = $("perfMain");
    const sub = el("span", { class: "dsub" });
    const charts = [];
    const chart = (cls, values, max, maxLabel) => {
      const canvas = el("canvas", { class: cls });
      charts.push({ canvas, values, max, maxLabel, colour: tile.colour });
      return canvas;
    };
    const blocks = [];
    if (tile.gpu) {
      const id = str(tile.gpu.id);
      const hist = () => st.hist.gpu.get(id);
      const engines = engineNames(tile.gpu).map((name) =>
        el(
          "div",
          null,
          labelLine(hasText("engine" + name) ? t("engine" + name) : name, t("pct100")),
          chart(
            "chart engine",
            () => [{ values: hist()?.eng.get(name) ?? [] }],
            () => 100,
          ),
        ),
      );
      const memMax = () => num(perf.tile.gpu.ded_total) || num(perf.tile.gpu.shared_total) || 1;
      const memLabel = el("span", { class: "cend" });
      blocks.push(
        el("div", { class: "engines" }, engines),
        el(
          "div",
          { class: "cline" },
          el("span", { text: t(num(tile.gpu.ded_total) ? "dedicated" : "shared") }),
          memLabel,
        ),
        chart("chart gmem", () => [{ values: hist()?.mem ?? [] }], memMax, {
          node: memLabel,
          text: () => bytes(memMax()),
        }),
      );
    } else if (tile.id === "cpu" && st.perCore) {
      blocks.push(
        labelLine(t("utilization") + " — " + t("perCore"), t("pct100")),
        el(
          "div",
          { class: "cores" },
          list(obj(st.snap.cpu).cores).map((_, i) =>
            chart(
              "chart core",
              () => [{ values: st.hist.cores[i] ?? [] }],
              () => 100,
            ),
          ),
        ),
      );
    } else {
      const head = tile.id === "cpu" || tile.id === "mem" ? "utilization" : tile.id === "temp" ? "hottest" : "activity";
      const maxLabel = el("span", { class: "cend" });
      const maxText = () => {
        const m = perf.tile.max;
        if (tile.id === "cpu" || tile.id === "mem") return t("pct100");
        if (tile.id === "disk") return rate(m);
        if (tile.id === "temp") return deg(m);
        return bits(m);
      };
      blocks.push(
        el("div", { class: "cline" }, el("span", { text: t(head) }), maxLabel),
        chart(
          "chart big",
          () => perf.tile.series,
          () => perf.tile.max,
          { node: maxLabel, text: maxText },
        ),
        labelLine(t("secs60", { n: nf(60) }), t("zero")),
      );
      if (tile.id === "disk") blocks.push(legend("read", "write"));
      if (tile.net) blocks.push(legend("receive", "send"));
    }
    const toggle =
      tile.id === "cpu"
        ? el("button", {
            type: "button",
            class: "btn",
            id: "perCoreToggle",
            text: t(st.perCore ? "overall" : "perCore"),
            on: {
              click: () => {
                st.perCore = !st.perCore;
                store("perCore", st.perCore);
                render();
              },
            },
          })
        : null;
    const body = el("div", { class: "pbody" });
    main.style.setProperty("--tile", `var(${tile.colour})`);
    main.replaceChildren(
      el("div", { class: "dhead" }, el("h2", { text: tile.name }), sub),
      ...blocks,
      toggle ?? "",
      body,
    );
    Object.assign(perf, { sub, charts, bodyNode: body, body: "" });
  }
  function renderDetail(tile) {
    perf.tile = tile;
    const mode = tile.id + (tile.id === "cpu" && st.perCore ? ":cores" : "") + ":" + L;
    if (mode !== perf.mode) {
      perf.mode = mode;
      buildDetail(tile);
    }
    const snap = st.snap;
    perf.sub.textContent =
      tile.id === "cpu"
        ? str(obj(snap.cpu).brand)
        : tile.id === "mem"
          ? bytes(obj(snap.memory).total, true)
          : tile.net
            ? str(tile.net.name)
            : tile.gpu
              ? str(tile.gpu.name)
              : "";
    for (const c of perf.charts) {
      draw(c.canvas, c.values(), c.max(), true, c.colour);
      if (c.maxLabel) c.maxLabel.node.textContent = c.maxLabel.text();
    }
    const body = el("div", null, detailBody(tile));
    if (body.innerHTML !== perf.body) {
      perf.body = body.innerHTML;
      perf.bodyNode.replaceChildren(...body.childNodes);
    }
  }

  const figures = (items) =>
    el(
      "div",
      { class: "figs" },
      items.map(([k, v]) =>
        el("div", { class: "fig" }, el("div", { class: "flabel", text: t(k) }), el("div", { class: "fval", text: v })),
      ),
    );
  // Items are [key, value] or [key, value, "ltr"] for a value that reads left to right.
  const factList = (items) =>
    el(
      "dl",
      { class: "facts" },
      items.flatMap(([k, v, cls]) => [el("dt", { text: t(k) }), el("dd", { class: cls ?? null, text: v })]),
    );
  const bar = (share, digits, cls) =>
    el("div", { class: "bar " + cls }, el("div", { class: "fill", style: `width:${share.toFixed(digits)}%` }));
  // A driver date is a calendar day, so it is read in local time: read as UTC
  // midnight it would show the day before west of Greenwich.
  function localDate(v) {
    const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(str(v));
    return m ? new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3])).getTime() / 1000 : NaN;
  }
  function detailBody(tile) {
    const snap = st.snap;
    if (tile.id === "cpu") {
      const cpu = obj(snap.cpu);
      const os = obj(snap.os);
      const load = list(snap.load);
      const facts = [
        ["cores", nf(num(cpu.physical))],
        ["logical", nf(num(cpu.logical))],
      ];
      if (load.length && (num(load[0]) !== 0 || num(load[1]) !== 0))
        facts.push(["load", load.map((v) => nf(num(v), 2)).join("  ")]);
      facts.push(
        ["osName", str(os.long || os.name), "ltr"],
        ["kernel", str(os.kernel), "ltr"],
        ["host", str(os.host), "ltr"],
        ["arch", str(os.arch), "ltr"],
        ["bootTime", when(os.boot)],
      );
      return [
        figures([
          ["utilization", pct(num(cpu.usage))],
          ["speed", nf(num(cpu.mhz) / 1000, 2) + " " + t("ghz")],
          ["processes", nf(num(snap.processes))],
          ["uptime", dur(os.uptime)],
        ]),
        factList(facts),
      ];
    }
    if (tile.id === "mem") {
      const m = obj(snap.memory);
      const share = (num(m.used) / (num(m.total) || 1)) * 100;
      return [
        el("div", { class: "cline" }, el("span", { text: t("composition") })),
        bar(share, 2, "composition"),
        figures([
          ["inUse", bytes(m.used)],
          ["available", bytes(m.available)],
          ["total", bytes(m.total)],
          ["swap", bytes(m.swap_used) + " / " + bytes(m.swap_total)],
        ]),
      ];
    }
    if (tile.id === "disk") {
      const rates = st.diskRate ?? { r: 0, w: 0 };
      const volumes = list(snap.disks)
        .filter(isObj)
        .filter((d) => num(d.total) > 0 && !VOLUME_SKIP.some((p) => str(d.mount).startsWith(p)));
      return [
        figures([
          ["read", rate(rates.r)],
          ["write", rate(rates.w)],
        ]),
        el("div", { class: "cline" }, el("span", { text: t("volumes") })),
        volumes.map((d) =>
          el(
            "div",
            { class: "vol" },
            el(
              "div",
              { class: "cline" },
              el(
                "span",
                null,
                el("span", { class: "ltr", text: str(d.mount) }),
                " · " + str(d.fs) + (d.removable ? " · " + t("removable") : ""),
              ),
              el("span", { class: "cend", text: t("free") + " " + bytes(d.free) + " / " + bytes(d.total) }),
            ),
            bar(((num(d.total) - num(d.free)) / num(d.total)) * 100, 1, "volume"),
          ),
        ),
      ];
    }
    if (tile.net) {
      const n = list(snap.networks).find((x) => isObj(x) && str(x.name) === str(tile.net.name)) ?? tile.net;
      return figures([
        ["send", bits(n.tx_per_s)],
        ["receive", bits(n.rx_per_s)],
        ["sentTotal", bytes(n.tx_total)],
        ["recvTotal", bytes(n.rx_total)],
      ]);
    }
    if (tile.gpu) {
      const g = tile.gpu;
      const figs = [["utilization", g.util == null ? t("na") : pct(num(g.util))]];
      if (num(g.ded_total)) figs.push(["dedicated", bytes(g.ded_used) + " / " + bytes(g.ded_total)]);
      if (num(g.shared_total)) figs.push(["shared", bytes(g.shared_used) + " / " + bytes(g.shared_total)]);
      figs.push(["temps", g.temp == null ? t("na") : deg(g.temp)]);
      const facts = [["driver", str(g.driver) || t("na"), str(g.driver) ? "ltr" : null]];
      if (str(g.driver_date)) facts.push(["driverDate", when(localDate(g.driver_date))]);
      facts.push(["gpuLocation", str(g.location) || t("na"), str(g.location) ? "ltr" : null]);
      return [figures(figs), factList(facts)];
    }
    const sensors = sortBy(list(snap.temps).filter(isObj), "c", -1);
    return sensors.map((x) => {
      const critical = num(x.critical);
      return el(
        "div",
        { class: "vol" },
        el(
          "div",
          { class: "cline" },
          el("span", { class: "iso", text: str(x.label) }),
          el("span", { class: "cend", text: deg(x.c) + (critical ? " · " + t("critical") + " " + deg(critical) : "") }),
        ),
        bar(Math.min(100, (num(x.c) / (critical || 100)) * 100), 1, "sensor"),
      );
    });
  }
  views.performance = { render: renderPerformance, commands: () => tableCommands("performance") };

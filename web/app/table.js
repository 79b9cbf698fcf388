  // Shared pieces of the table views.
  let collator = null;
  function compareValues(a, b) {
    if (typeof a === "string" || typeof b === "string") {
      collator ??= new Intl.Collator(LOCALES[L], { numeric: true, sensitivity: "base" });
      return collator.compare(a == null ? "" : String(a), b == null ? "" : String(b));
    }
    return num(a) - num(b);
  }
  // Stable and in place; get reads the compared value of a row. A column of
  // texts (or missing values) is ranked once per distinct text, and the ranks
  // of the last such column are kept while its texts stay the same, so the
  // collator is not asked again for every pair at every sample.
  const textRanks = new Map();
  function ranksOf(key, texts) {
    collator ??= new Intl.Collator(LOCALES[L], { numeric: true, sensitivity: "base" });
    const kept = textRanks.get(key);
    if (
      kept &&
      kept.collator === collator &&
      kept.ranks.size === texts.size &&
      [...texts].every((s) => kept.ranks.has(s))
    )
      return kept.ranks;
    const ranks = new Map();
    let rank = 0;
    let last = null;
    for (const s of [...texts].sort(collator.compare)) {
      if (last !== null && collator.compare(last, s) !== 0) rank++;
      ranks.set(s, rank);
      last = s;
    }
    textRanks.set(key, { collator, ranks });
    return ranks;
  }
  function sortBy(rows, key, dir, get = (row) => row[key]) {
    const values = rows.map(get);
    let texts = false;
    let others = false;
    for (const v of values) {
      if (typeof v === "string") texts = true;
      else if (v != null) others = true;
    }
    if (texts && others) return rows.sort((x, y) => compareValues(get(x), get(y)) * dir);
    let order;
    if (texts) {
      const strings = values.map((v) => (v == null ? "" : v));
      const ranks = ranksOf(key, new Set(strings));
      order = strings.map((s) => ranks.get(s));
    } else {
      order = values.map(num);
    }
    const at = rows.map((_, i) => i).sort((i, j) => (order[i] - order[j]) * dir);
    const was = rows.slice();
    for (let i = 0; i < at.length; i++) rows[i] = was[at[i]];
    return rows;
  }
  const lower = (v) => (v == null ? "" : String(v)).toLowerCase();
  function matches(p) {
    const q = lower(st.q);
    return (
      !q ||
      lower(p.name).includes(q) ||
      String(p.pid).includes(q) ||
      lower(p.user).includes(q) ||
      lower(p.cmd).includes(q)
    );
  }
  const totalMemory = () => num(obj(st.snap?.memory).total) || 1;
  const windowList = () => (st.appPids && st.appPids.size > 0 ? st.appPids : null);
  const gpuKnown = () => st.gpus.length > 0;
  const gpuShare = (pid) => st.gpuProcs.get(String(pid)) ?? 0;
  const diskText = (bps) => nf(num(bps) / 1048576, 1) + " " + t("units")[2] + t("perSec");
  const heat = (v) => Math.min(0.62, Math.max(0, num(v)) * 0.62).toFixed(3);

  // Table rows are described, not built: a row is {id, key, cls, cells} and a
  // cell either {v, f, cls, heat, inner, title, span} (the text is v, or f(v);
  // inner puts it in a span of that class; heat tints it) or {sig, make} for a
  // cell of several elements, made again only when sig changes. fillTable
  // keeps each row's element by id across renders and touches only what
  // changed, so a sample of thousands of processes costs little.
  const cell = (v, f, cls) => ({ v, f, cls });
  // A number cell, tinted when h is given.
  const numCell = (v, f, h) => ({ v, f, cls: h === undefined ? "num" : "num heat", heat: h });
  const spanCell = (inner, v, title) => ({ v, inner, title });
  const made = (sig, make) => ({ sig, make });
  // The way a text reads, from its first letter: a text of no letter (a number, a time)
  // reads left to right, its most significant part first, in a Persian table too. A text
  // that does not fit is cut at the end of its own way, so its beginning stays in view.
  const RTL_LETTER = /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefc]/;
  function readingDir(text) {
    const letter = /\p{L}/u.exec(text);
    return letter && RTL_LETTER.test(letter[0]) ? "rtl" : "ltr";
  }
  // A name that reads its own way and, when the line is short, is cut at its own end
  // while what stands beside it in the line stays whole.
  const nameSpan = (name) => el("span", { class: "iso", dir: readingDir(name), text: name });
  const lineCell = (props, ...kids) => el("td", props, el("div", { class: "line" }, ...kids));
  const statusKey = (status) => (typeof status === "string" && own(S.en, "st_" + status) ? status : "other");
  const statusText = (status) => t("st_" + statusKey(status));
  function statusCell(status) {
    const s = statusKey(status);
    return cell(
      s,
      statusText,
      s === "running" ? "stat-run" : s === "zombie" || s === "dead" ? "stat-bad" : "stat-stop",
    );
  }
  const pct1 = (v) => pct(num(v), 1);
  const nfNum = (v) => nf(num(v));
  const optText = (v) => (v == null ? "" : String(v));
  function square(name, sat, light, drawing) {
    return el("span", { class: "sq", style: `background:hsl(${hue(name)},${sat}%,${light}%)` }, icon(drawing));
  }
  // cells may be a function that describes them, called only when the row is drawn.
  const row = (key, cls, cells) => ({ id: key, key, cls, cells });
  const plainRow = (id, cells) => ({ id: "#r:" + id, key: null, cls: null, cells });
  const wideRow = (id, text, span, cls) => ({
    id: "#w:" + id,
    key: null,
    cls: cls ?? "empty",
    cells: [{ v: text, span }],
  });
  function expander(key, shown) {
    return el(
      "button",
      {
        type: "button",
        tabindex: "-1",
        class: st.open.has(key) ? "chev open" : "chev",
        style: shown ? null : "visibility:hidden",
        "data-toggle": key,
      },
      icon("chev"),
    );
  }

  function setAttr(node, name, value) {
    if (value == null) node.removeAttribute(name);
    else node.setAttribute(name, value);
  }
  // A table of thousands of rows holds few distinct figures, so each formatter
  // is asked once per value and table fill; the texts last one fill only, as
  // the language may change between fills.
  const shownTexts = new Map();
  function cellText(c) {
    if (!c.f) return optText(c.v);
    if (Object.is(c.v, -0)) return c.f(c.v);
    let texts = shownTexts.get(c.f);
    if (!texts) shownTexts.set(c.f, (texts = new Map()));
    let text = texts.get(c.v);
    if (text === undefined) texts.set(c.v, (text = c.f(c.v)));
    return text;
  }
  const heatStyle = (c) => (c.heat === undefined ? null : "--heat-a:" + heat(c.heat));
  // A cell's lasting frame (its class, span and inner span) as text, so rows of
  // the same frames are cloned from one prepared row rather than built node by
  // node; cells of several elements leave an empty place to be filled.
  const cellFrame = (c) => (c.make ? "*" : (c.cls ?? "") + "|" + (c.inner ?? "") + "|" + (c.span ?? ""));
  function frameCell(c) {
    const node = document.createElement("td");
    node.setAttribute("role", "gridcell");
    if (c.make) return node;
    if (c.cls != null) node.className = c.cls;
    if (c.span) node.setAttribute("colspan", String(c.span));
    const text = document.createTextNode("");
    if (c.inner) {
      const span = document.createElement("span");
      span.className = c.inner;
      span.appendChild(text);
      node.appendChild(span);
    } else {
      node.appendChild(text);
    }
    return node;
  }
  // Fills a framed cell (cloned or new) with what varies from row to row.
  function fillCell(node, c) {
    if (c.make) {
      const whole = c.make();
      whole.setAttribute("role", "gridcell");
      node.replaceWith(whole);
      return { td: whole, text: null };
    }
    if (c.title != null) node.title = c.title;
    if (c.heat !== undefined) node.setAttribute("style", heatStyle(c));
    const text = c.inner ? node.firstChild.firstChild : node.firstChild;
    setText(text, c, cellText(c));
    return { td: node, text };
  }
  // A cell's text, read and cut its own way: in its span, or in the cell itself. A row that
  // spans the table (a section, "no rows") reads as the page does.
  function setText(text, c, data) {
    text.data = data;
    if (!c.span) text.parentNode.dir = readingDir(data);
  }
  const makeCell = (c) => fillCell(frameCell(c), c);
  // Brings one cell from the description was to c; answers the new parts.
  function patchCell(part, was, c) {
    if (c.make || was.make || c.inner !== was.inner || c.span !== was.span) {
      if (c.make && was.make && c.sig === was.sig) return part;
      const next = makeCell(c);
      part.td.replaceWith(next.td);
      return next;
    }
    if (c.v !== was.v || c.f !== was.f) {
      const text = cellText(c);
      if (text !== part.text.data) setText(part.text, c, text);
    }
    if (c.cls !== was.cls) setAttr(part.td, "class", c.cls);
    if (c.title !== was.title) setAttr(part.td, "title", c.title);
    // A tint is set again only when it reads differently: a new style attribute
    // costs the cell its style and paint even when its text is the same.
    if (c.heat !== was.heat) {
      const style = heatStyle(c);
      if (style !== heatStyle(was)) setAttr(part.td, "style", style);
    }
    return part;
  }
  function rowClass(r) {
    const classes = [r.cls, r.key !== null && r.key === st.sel ? "sel" : null].filter(Boolean).join(" ");
    return classes || null;
  }
  function markSelected(tr, on) {
    tr.classList.toggle("sel", on);
    setAttr(tr, "aria-selected", on ? "true" : null);
  }
  const rowFrames = new Map();
  function makeRow(r) {
    const frame = r.cells.map(cellFrame).join("\n");
    let model = rowFrames.get(frame);
    if (!model) {
      model = document.createElement("tr");
      model.setAttribute("role", "row");
      for (const c of r.cells) model.appendChild(frameCell(c));
      rowFrames.set(frame, model);
    }
    const tr = model.cloneNode(true);
    if (r.key != null) tr.setAttribute("data-key", r.key);
    const cls = rowClass(r);
    if (cls != null) tr.className = cls;
    if (r.key != null && r.key === st.sel) tr.setAttribute("aria-selected", "true");
    const parts = [];
    let td = tr.firstChild;
    for (const c of r.cells) {
      const next = td.nextSibling;
      parts.push(fillCell(td, c));
      td = next;
    }
    return { tr, cls, cells: r.cells, parts };
  }
  function patchRow(kept, r) {
    if (kept.cells.length !== r.cells.length) return makeRow(r);
    const cls = rowClass(r);
    if (cls !== kept.cls) {
      setAttr(kept.tr, "class", cls);
      setAttr(kept.tr, "aria-selected", r.key != null && r.key === st.sel ? "true" : null);
    }
    for (let i = 0; i < r.cells.length; i++) kept.parts[i] = patchCell(kept.parts[i], kept.cells[i], r.cells[i]);
    return { tr: kept.tr, cls, cells: r.cells, parts: kept.parts, index: kept.index };
  }

  // Column heads: cols are {key, text, width, num, total}; a click sorts by the
  // column, first down for numbers and up for texts, then the other way. The
  // heads are made again only when they read differently. Rows that leave the
  // table (hidden by a search, say) are kept aside a while, so that they come
  // back without being made again; spareLimit bounds how many. Only drawn rows
  // are ever kept, so a few screens of them are enough.
  const spareLimit = (shown) => 4 * shown + 100;
  const bodies = new WeakMap();
  // A table with a column of no set width (the name) keeps that column at least
  // NAME_MIN wide: in a narrow window the set widths shrink, each in proportion,
  // before the name gives way. A table of class "sideways" (Details, whose many
  // columns would be cut to a few characters) shrinks no column below its head's
  // width; where they do not fit, it grows wider than its page, which scrolls it
  // sideways with its heads.
  const NAME_MIN = 180;
  function fitWidths(table, page, cols) {
    if (cols.every((c) => c.width)) return cols;
    const fixed = cols.reduce((sum, c) => sum + (c.width ?? 0), 0);
    const width = roomOf(table);
    const room = width - NAME_MIN;
    const sideways = table.classList.contains("sideways");
    let fitted = cols;
    // A table that is not laid out (its page hidden) has no width to fit.
    if (fixed && width && room < fixed) {
      const share = Math.max(0, room) / fixed;
      const [sortKey] = st.sort[page];
      fitted = cols.map((c) =>
        c.width
          ? {
              ...c,
              width: Math.max(Math.floor(c.width * share), sideways ? headWidth(table, c, c.key === sortKey) : 0),
            }
          : c,
      );
    }
    if (sideways) {
      const wide = fitted.reduce((sum, c) => sum + (c.width ?? NAME_MIN), 0);
      const minWidth = width && wide > width ? wide + "px" : "";
      if (table.style.minWidth !== minWidth) table.style.minWidth = minWidth;
    }
    return fitted;
  }
  // The width of the table's page inside its padding; the table's own width would follow
  // the width it was given.
  function roomOf(table) {
    const box = table.parentElement;
    const style = getComputedStyle(box);
    return Math.floor(box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight));
  }
  // What a head needs to be read whole: its text in the heads' font, the sort arrow and the
  // cell's padding (as .grid th and .arrow set them).
  const HEAD_PADDING = 16;
  const ARROW_WIDTH = 14;
  let measure = null;
  function headWidth(table, c, sorted) {
    const th = table.tHead?.rows[0]?.cells[0] ?? table;
    measure ??= document.createElement("canvas").getContext("2d");
    measure.font = getComputedStyle(th).font;
    return Math.ceil(measure.measureText(t(c.text)).width) + HEAD_PADDING + (sorted ? ARROW_WIDTH : 0) + 1;
  }
  function makeHead(page, cols) {
    const [key, dir] = st.sort[page];
    const head = cols.map((c) =>
      el(
        "th",
        {
          class: c.num ? "num" : null,
          "data-sort": c.key,
          role: "columnheader",
          title: t(c.text),
          "aria-sort": key === c.key ? (dir > 0 ? "ascending" : "descending") : null,
          on: {
            click: () => {
              const [was, wasDir] = st.sort[page];
              st.sort[page] = [c.key, was === c.key ? -wasDir : c.num ? -1 : 1];
              store("sort", st.sort);
              render();
            },
          },
        },
        c.total != null ? el("div", { class: "tot", text: c.total }) : null,
        el("span", { class: "hname", text: t(c.text) }),
        key === c.key ? el("span", { class: "arrow", text: dir > 0 ? "▲" : "▼" }) : null,
      ),
    );
    const widths = el(
      "colgroup",
      null,
      cols.map((c) => el("col", { style: c.width ? `width:${c.width}px` : null })),
    );
    return [widths, el("thead", null, el("tr", { role: "row", "aria-rowindex": "1" }, head))];
  }
  // A table draws only the rows near what its page shows, between two spacer
  // rows that keep the scroll height of the whole list; a sample or a scroll
  // patches the drawn rows alone. Rows are taken to be as tall as the ones
  // drawn last (section rows apart), which a draw measures for the next one.
  const DRAW_MARGIN = 12;
  const UNSCROLLED_ROWS = 80;
  function fillTable(table, page, given, rows) {
    const cols = fitWidths(table, page, given);
    // The totals change at every sample; they are set in place, so the heads
    // (and the table's layout) are made again only when the columns change.
    const headSig = JSON.stringify([L, page, st.sort[page], cols.map((c) => ({ ...c, total: c.total != null }))]);
    let body = bodies.get(table);
    if (!body || body.lang !== L) {
      const pad = () => el("tr", { class: "pad", "aria-hidden": "true" }, el("td"));
      body = {
        lang: L,
        headSig,
        tbody: el("tbody"),
        rows: new Map(),
        spare: new Map(),
        list: [],
        tops: [0],
        width: cols.length,
        rowH: 31,
        secH: 41,
        top: pad(),
        bottom: pad(),
        table,
        frame: 0,
      };
      bodies.set(table, body);
      table.setAttribute("role", "grid");
      table.replaceChildren(...makeHead(page, cols), body.tbody);
      const scroller = table.closest(".page");
      if (scroller) {
        scroller.addEventListener(
          "scroll",
          () => {
            body.view = null;
            redrawSoon(body);
          },
          { passive: true },
        );
      }
    } else if (body.headSig !== headSig) {
      body.headSig = headSig;
      const [widths, thead] = makeHead(page, cols);
      table.querySelector("colgroup").replaceWith(widths);
      table.querySelector("thead").replaceWith(thead);
    }
    setTotals(table, cols);
    body.width = cols.length;
    body.given = given;
    body.page = page;
    const seen = new Set();
    body.list = rows.map((r) => {
      let id = r.id;
      for (let n = 1; seen.has(id); n++) id = r.id + "#" + n;
      seen.add(id);
      return id === r.id ? r : { ...r, id };
    });
    table.setAttribute("aria-rowcount", String(body.list.length + 1));
    measureTops(body);
    drawRows(body);
  }
  function setTotals(table, cols) {
    const heads = table.tHead.rows[0].cells;
    cols.forEach((c, i) => {
      const tot = c.total != null ? heads[i].firstChild : null;
      if (tot && tot.textContent !== c.total) tot.textContent = c.total;
    });
  }
  function measureTops(body) {
    const tops = new Array(body.list.length + 1);
    tops[0] = 0;
    for (let i = 0; i < body.list.length; i++)
      tops[i + 1] = tops[i] + (body.list[i].cls === "sec" ? body.secH : body.rowH);
    body.tops = tops;
  }
  function redrawSoon(body) {
    if (body.frame) return;
    body.frame = requestAnimationFrame(() => {
      body.frame = 0;
      if (body.table.isConnected) drawRows(body);
    });
  }
  // The first list index whose row ends below y.
  function rowAt(tops, y) {
    let lo = 0;
    let hi = tops.length - 1;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (tops[mid + 1] <= y) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }
  // Where the table's page is scrolled to, read again only after a scroll, a
  // switch of page or a new window size: a sample's draw then forces no layout.
  let viewEpoch = 0;
  function tablesMoved() {
    viewEpoch++;
  }
  function viewOf(body) {
    if (body.view && body.view.epoch === viewEpoch) return body.view;
    const scroller = body.table.closest(".page");
    if (!scroller || scroller.clientHeight === 0) return null;
    const top = scroller.scrollTop;
    const start = body.tbody.getBoundingClientRect().top - scroller.getBoundingClientRect().top + top;
    body.view = { epoch: viewEpoch, top, height: scroller.clientHeight, start };
    return body.view;
  }
  function drawnRange(body) {
    const count = body.list.length;
    const view = viewOf(body);
    if (!view) return [0, Math.min(count, UNSCROLLED_ROWS)];
    const from = rowAt(body.tops, view.top - view.start);
    const to = rowAt(body.tops, view.top - view.start + view.height) + 1;
    return [Math.max(0, from - DRAW_MARGIN), Math.min(count, to + DRAW_MARGIN)];
  }
  function setPad(tr, height, width) {
    const td = tr.firstChild;
    if (td.colSpan !== width) td.colSpan = width;
    td.style.height = height + "px";
  }
  function drawRows(body) {
    const [from, to] = drawnRange(body);
    const next = new Map();
    const order = [];
    shownTexts.clear();
    for (let i = from; i < to; i++) {
      const r = body.list[i];
      // A big table's cells are described only for the rows that are drawn.
      if (typeof r.cells === "function") r.cells = r.cells();
      const kept = body.rows.get(r.id) ?? body.spare.get(r.id);
      const done = kept ? patchRow(kept, r) : makeRow(r);
      if (kept && done.tr !== kept.tr) kept.tr.replaceWith(done.tr);
      const index = String(i + 2);
      if (done.index !== index) {
        done.index = index;
        done.tr.setAttribute("aria-rowindex", index);
      }
      body.spare.delete(r.id);
      next.set(r.id, done);
      order.push(done.tr);
    }
    const leaving = [...body.rows].filter(([id]) => !next.has(id));
    if (leaving.length === body.rows.size) body.tbody.textContent = "";
    else for (const [, kept] of leaving) kept.tr.remove();
    if (body.spare.size + leaving.length > spareLimit(next.size)) body.spare.clear();
    for (const [id, kept] of leaving) body.spare.set(id, kept);
    body.rows = next;
    shownTexts.clear();
    const above = body.tops[from];
    const below = body.tops[body.list.length] - body.tops[to];
    if (above > 0) {
      setPad(body.top, above, body.width);
      order.unshift(body.top);
    } else {
      body.top.remove();
    }
    if (below > 0) {
      setPad(body.bottom, below, body.width);
      order.push(body.bottom);
    } else {
      body.bottom.remove();
    }
    placeRows(body.tbody, order);
    learnHeights(body);
  }
  // Takes the heights of drawn rows for the next draw; when they differ from
  // those assumed, the spacers are set again at once, so the scroll height
  // stays that of the whole list.
  function learnHeights(body) {
    if (body.heightsKnown) return;
    let rowH = 0;
    let secH = 0;
    for (const [, done] of body.rows) {
      const sec = done.tr.classList.contains("sec");
      if (sec ? secH : rowH) continue;
      const h = done.tr.getBoundingClientRect().height;
      if (sec) secH = h;
      else rowH = h;
      if (rowH && secH) break;
    }
    if (rowH <= 0) return;
    // Once both kinds were seen (or the table holds no section rows) they are known for good.
    body.heightsKnown = secH > 0 || !body.list.some((r) => r.cls === "sec");
    secH = secH > 0 ? secH : body.secH;
    if (Math.abs(rowH - body.rowH) < 0.01 && Math.abs(secH - body.secH) < 0.01) return;
    body.rowH = rowH;
    body.secH = secH;
    measureTops(body);
    redrawSoon(body);
  }
  // Draws the rows that a new window size shows.
  function redrawTable(table) {
    tablesMoved();
    const body = bodies.get(table);
    if (!body) return;
    refitColumns(table, body);
    redrawSoon(body);
  }
  // After a resize: the column widths fitted to the table's new width, set on
  // the drawn columns; the next fill builds the heads with them.
  function refitColumns(table, body) {
    const group = table.querySelector("colgroup");
    if (!body.given || !group) return;
    fitWidths(table, body.page, body.given).forEach((c, i) => {
      if (group.children[i]) group.children[i].style.width = c.width ? c.width + "px" : "";
    });
  }
  // The keys of a table's rows in their order, drawn or not.
  function rowKeys(table) {
    const body = bodies.get(table);
    return body ? body.list.filter((r) => r.key != null).map((r) => r.key) : [];
  }
  // Scrolls the table's page just as far as shows the row of this key, then
  // draws what has come into view.
  function revealKey(table, key) {
    const body = bodies.get(table);
    const scroller = table.closest(".page");
    const i = body ? body.list.findIndex((r) => r.key === key) : -1;
    if (i < 0 || !scroller) return;
    const head = table.tHead ? table.tHead.getBoundingClientRect().height : 0;
    const start = body.tbody.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
    const top = start + body.tops[i];
    const bottom = start + body.tops[i + 1];
    if (top - head < scroller.scrollTop) scroller.scrollTop = top - head;
    else if (bottom > scroller.scrollTop + scroller.clientHeight) scroller.scrollTop = bottom - scroller.clientHeight;
    body.view = null;
    drawRows(body);
  }
  // Puts the rows in order, moving as few as it can: the rows already in
  // order among themselves (the longest such run) stay where they are.
  function placeRows(tbody, order) {
    const was = new Map();
    let i = 0;
    for (let tr = tbody.firstChild; tr; tr = tr.nextSibling) was.set(tr, i++);
    const stay = new Set(longestRising(order.map((tr) => was.get(tr) ?? -1)).map((k) => order[k]));
    let fresh = document.createDocumentFragment();
    for (const tr of order) {
      if (!stay.has(tr)) {
        fresh.appendChild(tr);
      } else if (fresh.firstChild) {
        tbody.insertBefore(fresh, tr);
        fresh = document.createDocumentFragment();
      }
    }
    tbody.appendChild(fresh);
  }
  // The indexes of a longest strictly rising run of the values that are not
  // negative, found by patience sorting.
  function longestRising(values) {
    const tails = [];
    const back = new Array(values.length).fill(-1);
    values.forEach((v, k) => {
      if (v < 0) return;
      let lo = 0;
      let hi = tails.length;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (values[tails[mid]] < v) lo = mid + 1;
        else hi = mid;
      }
      if (lo > 0) back[k] = tails[lo - 1];
      tails[lo] = k;
    });
    const run = [];
    for (let k = tails.at(-1) ?? -1; k >= 0; k = back[k]) run.push(k);
    return run.reverse();
  }
  function headTotals() {
    const cpu = obj(st.snap.cpu);
    const memory = obj(st.snap.memory);
    const disk = st.diskRate ? st.diskRate.r + st.diskRate.w : 0;
    const util = st.gpus.reduce((top, g) => Math.max(top, num(g.util)), 0);
    return {
      cpu: pct(num(cpu.usage)),
      mem: pct((num(memory.used) / (num(memory.total) || 1)) * 100),
      disk: rate(disk),
      gpu: gpuKnown() ? pct(util) : t("na"),
    };
  }

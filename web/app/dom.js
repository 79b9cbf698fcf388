  // Markup is built as nodes: outside texts (process, user and service names,
  // command lines) only ever become text nodes or attribute values.
  function el(tag, props, ...kids) {
    const node = document.createElement(tag);
    for (const [k, v] of Object.entries(props ?? {})) {
      if (v == null || v === false) continue;
      if (k === "text") node.textContent = v;
      else if (k === "on") for (const [type, fn] of Object.entries(v)) node.addEventListener(type, fn);
      else node.setAttribute(k, v === true ? "" : v);
    }
    for (const kid of kids.flat(Infinity)) if (kid != null && kid !== false) node.append(kid);
    return node;
  }
  const SVG = "http://www.w3.org/2000/svg";
  function icon(name) {
    const svg = document.createElementNS(SVG, "svg");
    for (const [k, v] of [
      ["viewBox", "0 0 24 24"],
      ["class", "ic"],
      ["aria-hidden", "true"],
      ["fill", "none"],
      ["stroke", "currentColor"],
      ["stroke-width", "1.6"],
      ["stroke-linecap", "round"],
      ["stroke-linejoin", "round"],
    ]) {
      svg.setAttribute(k, v);
    }
    if (own(ICONS, name)) {
      const path = document.createElementNS(SVG, "path");
      path.setAttribute("d", ICONS[name]);
      svg.append(path);
    }
    return svg;
  }

  // Dialog and notice.
  function dialog(body, buttons, wide) {
    const dlg = $("dlg");
    dlg.className = wide ? "dialog wide" : "dialog";
    const foot = el("div", { class: "foot" });
    let focus = null;
    for (const b of buttons) {
      const button = el("button", { type: "button", class: b.primary ? "btn primary" : "btn", text: b.text });
      button.addEventListener("click", () => {
        closeDialog();
        if (b.action) b.action();
      });
      foot.append(button);
      if (b.primary && !focus) focus = button;
    }
    dlg.replaceChildren(el("div", { class: "dbody" }, body), foot);
    $("scrim").hidden = false;
    (focus ?? foot.firstElementChild)?.focus();
  }
  function closeDialog() {
    $("scrim").hidden = true;
    $("dlg").replaceChildren();
  }
  let toastTimer = 0;
  function toast(text) {
    const box = $("toast");
    box.textContent = text;
    box.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => {
      box.hidden = true;
    }, 3800);
  }

// Adapts the panel pages to the desktop shell. Runs at the start of every
// top-frame document of a panel window, after the page interface script and
// before any script of the page. Each part keeps its own scope and swallows its
// own errors, so nothing here can stop the page.

// Speech bridge: answers the pages' "tolvi.tts.*" window messages with the
// shell's speech commands.
(function () {
  try {
    if (window.__TOLVI_DESKTOP_BRIDGE_INSTALLED__) return;
    window.__TOLVI_DESKTOP_BRIDGE_INSTALLED__ = true;
    window.__TOLVI_DESKTOP__ = true;

    var makerDomain = "@MAKER_DOMAIN@".toLowerCase();
    var api = window.__TL_API__;
    var ownOrigin = window.location.origin;

    function trusted(origin) {
      if (origin === ownOrigin) return true;
      var host;
      try {
        host = new URL(origin).hostname;
      } catch (e) {
        return false;
      }
      return host === makerDomain || host.endsWith("." + makerDomain) || host === "localhost" || host === "127.0.0.1";
    }

    // Answers a promise, or null when the global interface cannot call.
    function call(cmd, args) {
      try {
        if (!api || !api.core || typeof api.core.invoke !== "function") return null;
        return Promise.resolve(api.core.invoke(cmd, args));
      } catch (e) {
        return null;
      }
    }

    // Speech is unknown until the one probe of this document has answered;
    // needs that arrive while it is pending are dropped.
    var probe = "none";
    var available = false;

    function afterProbe(then) {
      if (probe === "done") {
        if (available) then();
        return;
      }
      if (probe === "pending") return;
      probe = "pending";
      var answer = call("tts_available", {});
      if (!answer) {
        probe = "done";
        return;
      }
      answer
        .then(
          function (value) {
            available = !!value;
          },
          function () {
            available = false;
          },
        )
        .then(function () {
          probe = "done";
          if (available) then();
        });
    }

    function ignore(promise) {
      if (promise) promise.catch(function () {});
    }

    window.addEventListener("message", function (event) {
      try {
        var data = event.data;
        if (!data || typeof data !== "object" || typeof data.type !== "string") return;
        if (data.type.indexOf("tolvi.tts.") !== 0) return;
        if (!trusted(event.origin)) return;

        if (data.type === "tolvi.tts.speak") {
          var text = typeof data.text === "string" ? data.text.slice(0, 400).trim() : "";
          if (!text) return;
          var lang = typeof data.lang === "string" ? data.lang : "fa-IR";
          var rate = typeof data.rate === "number" && data.rate > 0 && data.rate <= 2 ? data.rate : 1.0;
          afterProbe(function () {
            ignore(call("tts_speak", { text: text, lang: lang, rate: rate }));
          });
        } else if (data.type === "tolvi.tts.stop") {
          if (probe === "done" && available) ignore(call("tts_stop", {}));
        } else if (data.type === "tolvi.tts.ping") {
          var source = event.source || window;
          var target = event.origin === "null" ? "*" : event.origin;
          afterProbe(function () {
            try {
              source.postMessage({ type: "tolvi.tts.pong" }, target);
            } catch (e) {}
          });
        }
      } catch (e) {}
    });
  } catch (e) {}
})();

// Launcher guard: a panel window stays on its own panel app. A page that sends
// it to the panel's launcher entry is sent back to the window's start address.
(function () {
  try {
    if (window.__TL_SCOPE_GUARD__) return;
    window.__TL_SCOPE_GUARD__ = true;

    var keptParameters = ["auth", "next", "redirect", "share", "tolvi_sso", "signin", "login", "ticket"];
    var entryPaths = ["", "/", "/index.html", "/index.htm", "/home"];
    var bounceKey = "tolvi.scope.bounce";
    var bounceLimit = 3;
    var bounceWindowMs = 15000;
    var addressBounceLimit = 2;

    function isEntry(path) {
      return entryPaths.indexOf(path) !== -1;
    }

    function scopeTarget(start, here, referrer) {
      var startUrl, hereUrl;
      try {
        startUrl = new URL(start);
        hereUrl = new URL(here);
      } catch (e) {
        return "";
      }
      // An opaque origin is never the same as another one.
      if (startUrl.origin === "null" || startUrl.origin !== hereUrl.origin) return "";
      var segment = /^\/app\/([^/]+)/.exec(startUrl.pathname);
      if (!segment) return "";
      var ownPath = "/app/" + segment[1];
      if (ownPath === "/app/browser") return "";
      if (hereUrl.pathname === ownPath || hereUrl.pathname.indexOf(ownPath + "/") === 0) return "";
      for (var i = 0; i < keptParameters.length; i++) {
        if (hereUrl.searchParams.has(keptParameters[i])) return "";
      }
      if (isEntry(hereUrl.pathname)) return startUrl.href;
      if (referrer) {
        try {
          var referrerUrl = new URL(referrer);
          if (referrerUrl.origin === startUrl.origin && isEntry(referrerUrl.pathname)) return startUrl.href;
        } catch (e) {}
      }
      return "";
    }
    window.__tlScopeTarget = scopeTarget;

    if (window.top !== window) return;
    var start = window.__TL_PANEL_URL;
    if (typeof start !== "string" || !start) return;
    var here = window.location.href;
    var target = scopeTarget(start, here, document.referrer || "");
    if (!target) return;

    var count;
    try {
      var now = Date.now();
      var record = JSON.parse(window.sessionStorage.getItem(bounceKey));
      count = 0;
      if (
        record &&
        typeof record === "object" &&
        typeof record.t === "number" &&
        now - record.t < bounceWindowMs &&
        typeof record.n === "number"
      ) {
        count = record.n | 0;
      }
      if (count >= bounceLimit) return;
      window.sessionStorage.setItem(bounceKey, JSON.stringify({ n: count + 1, t: now }));
    } catch (e) {
      count = parseInt(new URL(here).searchParams.get("tlb"), 10) || 0;
      if (count >= addressBounceLimit) return;
      var counted = new URL(target);
      counted.searchParams.set("tlb", String(count + 1));
      window.location.replace(counted.href);
      return;
    }
    window.location.replace(target);
  } catch (e) {}
})();

// Catalogue install bridge: the catalogue page asks for installs through window
// messages marked "tolviQuarn" and gets replies marked "tolviQuarnReply". The
// shell holds one catalogue download at a time, so install jobs run one after
// another in the order they were asked for.
(function () {
  try {
    var path = window.location.pathname;
    if (path !== "/app/quarn-desktop" && path.indexOf("/app/quarn-desktop/") !== 0) return;

    function findInvoke() {
      var api = window.__TL_API__;
      var ipc = window.__TL_IPC__;
      if (api && api.core && typeof api.core.invoke === "function") {
        return function (cmd, args) {
          return api.core.invoke(cmd, args);
        };
      }
      if (ipc && typeof ipc.invoke === "function") {
        return function (cmd, args) {
          return ipc.invoke(cmd, args);
        };
      }
      return null;
    }
    if (!findInvoke()) return;

    var ownOrigin = window.location.origin;
    var familyDomain = "@MAKER_DOMAIN@";
    var chunkBytes = 2097152;
    var sliceBytes = 32768;
    var progressMs = 500;
    var sizeSlack = 4096;
    var addressPattern = new RegExp(
      "^https://([A-Za-z0-9-]+\\.)*" + familyDomain.replace(/[.*+?^${}()|[\]\\]/g, "\\$&") + "/",
      "i",
    );

    function reply(fields) {
      var message = { tolviQuarnReply: 1 };
      for (var key in fields) message[key] = fields[key];
      try {
        window.postMessage(message, ownOrigin);
      } catch (e) {}
    }

    function call(cmd, args) {
      try {
        var invoke = findInvoke();
        if (!invoke) return Promise.reject("no shell");
        return Promise.resolve(invoke(cmd, args));
      } catch (e) {
        return Promise.reject(e);
      }
    }

    function errorText(error) {
      return error && typeof error === "object" && "message" in error ? String(error.message) : String(error);
    }

    // Jobs by key as text, in a Map so that a key such as "__proto__" names no property of
    // the table; a key asked for again while its job waits or runs gets a second job.
    var jobs = new Map();
    var queue = Promise.resolve();

    function jobsOf(key) {
      return jobs.get(String(key)) || [];
    }

    function forget(job) {
      var list = jobsOf(job.key);
      var at = list.indexOf(job);
      if (at !== -1) list.splice(at, 1);
      if (!list.length) jobs.delete(String(job.key));
    }

    function base64Of(bytes) {
      var text = "";
      for (var i = 0; i < bytes.length; i += sliceBytes) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + sliceBytes));
      }
      return btoa(text);
    }

    async function download(job) {
      reply({ op: "state", key: job.key, state: "downloading" });
      var response = await fetch(job.url, {
        credentials: "include",
        signal: job.controller ? job.controller.signal : undefined,
      });
      // A redirect may lead anywhere; the file must come from the family's hosts as well.
      if (!addressPattern.test(response.url)) throw new Error("not a Tolvi address");
      if (!response.ok || !response.body) throw new Error("download " + response.status);
      // The shell checks the bytes against the total it is given, so it gets one only when the
      // length is that of the bytes that arrive: a response of the page's own origin without a
      // compression. Another origin's compression cannot be seen unless it exposes it.
      var length =
        response.type === "basic" && !response.headers.get("Content-Encoding")
          ? Number(response.headers.get("Content-Length"))
          : 0;
      var announced = length > 0 ? length : 0;
      var total = announced || job.size;
      await call("tolvi_quarn_begin", { filename: job.filename, total: announced || null });

      var reader = response.body.getReader();
      var received = 0;
      var pieces = [];
      var buffered = 0;
      var lastTime = Date.now();
      var lastReceived = 0;
      async function flush() {
        if (!buffered) return;
        var bytes = new Uint8Array(buffered);
        var at = 0;
        for (var i = 0; i < pieces.length; i++) {
          bytes.set(pieces[i], at);
          at += pieces[i].length;
        }
        pieces = [];
        buffered = 0;
        await call("tolvi_quarn_chunk", { data: base64Of(bytes) });
      }
      for (;;) {
        var step = await reader.read();
        if (job.cancelled) throw new Error("cancelled");
        if (step.done) break;
        pieces.push(step.value);
        buffered += step.value.length;
        received += step.value.length;
        var now = Date.now();
        if (now - lastTime >= progressMs) {
          reply({
            op: "progress",
            key: job.key,
            received: received,
            total: total,
            rate: Math.floor(((received - lastReceived) * 1000) / (now - lastTime)),
          });
          lastTime = now;
          lastReceived = received;
        }
        if (buffered >= chunkBytes) await flush();
      }
      await flush();
      reply({ op: "progress", key: job.key, received: received, total: total || received, rate: 0 });
      reply({ op: "state", key: job.key, state: "verifying" });
      if (job.size > 0 && Math.abs(received - job.size) > sizeSlack) throw new Error("size differs from the catalogue");
      reply({ op: "state", key: job.key, state: "installing" });
      return call("tolvi_quarn_install", { kind: job.kind == null ? null : job.kind });
    }

    async function fail(job, error) {
      var cancelled = job.cancelled;
      forget(job);
      try {
        await call("tolvi_quarn_cancel", {});
      } catch (e) {}
      reply({ op: "state", key: job.key, state: cancelled ? "cancelled" : "failed", reason: errorText(error) });
    }

    // Whatever throws before the final reply ends the job with its failure reply.
    async function run(job) {
      try {
        if (job.cancelled) throw new Error("cancelled");
        var answer = await download(job);
        forget(job);
        var exit = answer && typeof answer === "object" ? answer.exit : undefined;
        if (exit === 0) {
          var installed = answer.path;
          reply({
            op: "state",
            key: job.key,
            state: "installed",
            path: typeof installed === "string" && installed ? installed : "",
          });
        } else {
          reply({
            op: "state",
            key: job.key,
            state: "failed",
            reason: "installer exit " + (exit == null ? "?" : exit),
          });
        }
      } catch (error) {
        await fail(job, error);
      }
    }

    function install(data) {
      var key = data.key;
      var url = data.url == null ? "" : String(data.url);
      try {
        url = new URL(url, window.location.href).href;
      } catch (e) {}
      if (!addressPattern.test(url)) {
        reply({ op: "state", key: key, state: "failed", reason: "not a Tolvi address" });
        return;
      }
      var size = Number(data.size);
      var job = {
        key: key,
        url: url,
        size: size > 0 ? size : 0,
        kind: data.kind,
        cancelled: false,
        controller: typeof AbortController === "function" ? new AbortController() : null,
      };
      jobs.set(String(key), jobsOf(key).concat([job]));
      try {
        var segments = url.split("?")[0].split("/");
        job.filename = decodeURIComponent(segments[segments.length - 1]) || String(key) + ".exe";
      } catch (error) {
        forget(job);
        reply({ op: "state", key: key, state: "failed", reason: errorText(error) });
        return;
      }
      // A job that throws still ends with its reply, and the queue goes on to the next one.
      queue = queue
        .then(function () {
          return run(job);
        })
        .catch(function () {});
    }

    var handlers = {
      hello: function () {
        reply({ op: "hello", ok: true });
      },
      installed: function (data) {
        call("tolvi_quarn_installed", {}).then(
          function (apps) {
            reply({ op: "installed", id: data.id, apps: apps == null ? [] : apps });
          },
          function () {
            reply({ op: "installed", id: data.id, apps: [] });
          },
        );
      },
      launch: function (data) {
        var target = data.path == null ? "" : String(data.path);
        call("tolvi_quarn_launch", { path: target }).then(
          function () {
            reply({ op: "launched", id: data.id });
          },
          function (error) {
            reply({ op: "launched", id: data.id, error: errorText(error) });
          },
        );
      },
      cancel: function (data) {
        var list = jobsOf(data.key);
        for (var i = 0; i < list.length; i++) {
          list[i].cancelled = true;
          if (list[i].controller) list[i].controller.abort();
        }
      },
      install: install,
    };

    window.addEventListener("message", function (event) {
      try {
        var data = event.data;
        if (event.source !== window || !data || typeof data !== "object" || data.tolviQuarn !== 1) return;
        if (Object.prototype.hasOwnProperty.call(handlers, data.op)) handlers[data.op](data);
      } catch (e) {}
    });
    reply({ op: "hello", ok: true });
  } catch (e) {}
})();

// Readiness signal: tells the shell that the page is up so that the splash can
// close, unless the page reports readiness itself.
(function () {
  try {
    var ipc = window.__TL_IPC__;
    if (!ipc || typeof ipc.invoke !== "function" || window.top !== window) return;

    function announce() {
      try {
        Promise.resolve(ipc.invoke("tolvi_app_ready", {})).catch(function () {});
      } catch (e) {}
    }

    function readinessStep() {
      try {
        // Any of the page's splash marks may say that it reports readiness itself.
        var marks = document.querySelectorAll('meta[name="tolvi-splash"]');
        for (var i = 0; i < marks.length; i++) {
          if (marks[i].getAttribute("content") === "manual") return;
        }
        var later = function () {
          window.setTimeout(announce, 120);
        };
        // A hidden web view paints no frames, so the frame callback would never
        // come; the main window stays hidden until this very signal arrives.
        if (document.hidden || typeof window.requestAnimationFrame !== "function") {
          window.setTimeout(later, 0);
        } else {
          window.requestAnimationFrame(later);
        }
      } catch (e) {}
    }

    if (document.readyState === "complete") {
      readinessStep();
    } else {
      window.addEventListener("load", readinessStep, { once: true });
    }
  } catch (e) {}
})();

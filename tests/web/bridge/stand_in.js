// Stand-in of the shell's page interface for the bridge script's tests. Runs in
// the top frame before the bridge script: records every command call in
// window.__calls and every window message in window.__messages, and answers
// each command from window.__standInConfig ({value}, {reject}, or "pending",
// which answers once window.__release(value) is called).
(function () {
  if (window.top !== window) return;
  var config = window.__standInConfig || {};
  window.__calls = [];
  window.__messages = [];
  window.addEventListener("message", function (event) {
    window.__messages.push({ data: event.data, origin: event.origin });
  });

  function invoke(cmd, args) {
    window.__calls.push({ cmd: cmd, args: args === undefined ? null : args });
    var answer = config[cmd];
    if (answer === "pending") {
      return new Promise(function (resolve) { window.__release = resolve; });
    }
    if (answer && "reject" in answer) return Promise.reject(answer.reject);
    return Promise.resolve(answer ? answer.value : null);
  }

  window.__TL_IPC__ = { invoke: invoke };
  if (!config.noGlobal) {
    window.__TL_API__ = { core: { invoke: invoke }, event: { listen: function () {}, unlisten: function () {} } };
  }

  // Resolves once every message posted before it has been handled.
  window.__settle = function () {
    return new Promise(function (resolve) {
      var mark = Math.random();
      window.addEventListener("message", function seen(event) {
        if (event.data && event.data.mark === mark) {
          window.removeEventListener("message", seen);
          resolve();
        }
      });
      window.postMessage({ mark: mark }, "*");
    });
  };
})();

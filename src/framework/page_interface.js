// The page's way to the shell: runs first in the top frame of every document.
// Calls go to the "tlipc" message handler with this run's key; the key lives
// only in this closure, so frames and later scripts cannot read it.
(function () {
  "use strict";
  if (window.__TL_IPC__) return;

  var KEY = "@INVOKE_KEY@";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.tlipc;
  // Bound now, so a page that replaces these later cannot see the calls.
  var post = channel ? channel.postMessage.bind(channel) : null;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var toBase64 = window.btoa.bind(window);
  var fromCharCode = String.fromCharCode;

  function bytesOf(args) {
    var view;
    if (args instanceof ArrayBuffer) view = new Uint8Array(args);
    else if (ArrayBuffer.isView(args)) view = new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    else return null;
    var text = "";
    for (var i = 0; i < view.length; i += 0x8000) {
      text += fromCharCode.apply(null, view.subarray(i, i + 0x8000));
    }
    return toBase64(text);
  }

  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      if (!post) {
        reject("the command bridge is not available");
        return;
      }
      var message = { k: KEY, c: String(cmd), h: String(window.location.href) };
      try {
        var bytes = bytesOf(args);
        if (bytes !== null) message.b = bytes;
        else message.a = stringify(args === undefined || args === null ? {} : args);
      } catch (e) {
        reject(String(e && e.message ? e.message : e));
        return;
      }
      Promise.resolve(post(stringify(message))).then(function (reply) {
        var answer;
        try {
          answer = parse(reply);
        } catch (e) {
          reject("the command answer could not be read");
          return;
        }
        if (answer && answer.ok === true) resolve(answer.v);
        else reject(answer && typeof answer.e === "string" ? answer.e : "the command answer could not be read");
      }, function (error) {
        reject(String(error && error.message ? error.message : error));
      });
    });
  }

  var callbacks = new Map();
  var nextHandler = 1;

  // Answers the listener's id; the callback gets {event, id, payload}.
  function listen(event, callback) {
    var handler = nextHandler++;
    callbacks.set(handler, callback);
    return invoke("plugin:event|listen", { event: String(event), handler: handler }).then(
      function (id) {
        return id;
      },
      function (error) {
        callbacks.delete(handler);
        throw error;
      }
    );
  }

  function unlisten(event, id) {
    return invoke("plugin:event|unlisten", { event: String(event), eventId: id });
  }

  // Called by the shell with one event and this document's listeners for it.
  function deliver(message) {
    var list = (message && message.listeners) || [];
    for (var i = 0; i < list.length; i++) {
      var callback = callbacks.get(list[i].handler);
      if (typeof callback !== "function") continue;
      try {
        callback({ event: message.event, id: list[i].id, payload: message.payload });
      } catch (e) {
        setTimeout(function () {
          throw e;
        }, 0);
      }
    }
  }

  var internal = Object.freeze({ invoke: invoke, _ev: deliver });
  var global = Object.freeze({
    core: Object.freeze({ invoke: invoke }),
    event: Object.freeze({ listen: listen, unlisten: unlisten }),
  });
  Object.defineProperty(window, "__TL_IPC__", { value: internal, writable: false, configurable: false });
  Object.defineProperty(window, "__TL_API__", { value: global, writable: false, configurable: false });
})();

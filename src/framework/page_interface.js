// The page's way to the shell: runs first in the top frame of every document.
// Calls go to the "tlipc" message handler with this run's key; the key lives
// only in this closure, so frames and later scripts cannot read it.
(function () {
  "use strict";
  if (window.__TL_IPC__) return;

  var KEY = "@INVOKE_KEY@";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.tlipc;
  // Taken now, before any page script runs, so a page that replaces globals or hooks
  // prototypes later (toJSON, setters, JSON.stringify) cannot see a call's message.
  var post = channel ? channel.postMessage.bind(channel) : null;
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var toBase64 = window.btoa.bind(window);
  var fromCharCode = String.fromCharCode;
  var applyFunction = Reflect.apply;
  var createObject = Object.create;
  var OwnPromise = Promise;
  var resolved = Promise.resolve.bind(Promise);
  var thenOf = Promise.prototype.then;
  var text = String;
  var isView = ArrayBuffer.isView;
  var OwnArrayBuffer = ArrayBuffer;
  var OwnUint8Array = Uint8Array;
  var subarray = Uint8Array.prototype.subarray;
  var OwnMap = Map;
  var mapGet = Map.prototype.get;
  var mapSet = Map.prototype.set;
  var mapDelete = Map.prototype.delete;

  function bytesOf(args) {
    var view;
    if (args instanceof OwnArrayBuffer) view = new OwnUint8Array(args);
    else if (isView(args)) view = new OwnUint8Array(args.buffer, args.byteOffset, args.byteLength);
    else return null;
    var chars = "";
    for (var i = 0; i < view.length; i += 0x8000) {
      chars += applyFunction(fromCharCode, null, [applyFunction(subarray, view, [i, i + 0x8000])]);
    }
    return toBase64(chars);
  }

  function invoke(cmd, args) {
    return new OwnPromise(function (resolve, reject) {
      if (!post) {
        reject("the command bridge is not available");
        return;
      }
      // Plain assignments on an object without a prototype: nothing the page can hook (an
      // inherited toJSON, a setter, a descriptor's getter) is consulted while the key is in it.
      // The key goes first, so the shell refuses other callers by their first characters.
      var fields = createObject(null);
      fields.k = KEY;
      fields.c = text(cmd);
      fields.h = text(window.location.href);
      try {
        var bytes = bytesOf(args);
        if (bytes !== null) fields.b = bytes;
        // The page's own arguments are serialised apart, as a text: their hooks see only them.
        else fields.a = text(stringify(args === undefined || args === null ? {} : args));
      } catch (e) {
        reject(text(e && e.message ? e.message : e));
        return;
      }
      applyFunction(thenOf, resolved(post(stringify(fields))), [
        function (reply) {
          var answer;
          try {
            answer = parse(reply);
          } catch (e) {
            reject("the command answer could not be read");
            return;
          }
          if (answer && answer.ok === true) resolve(answer.v);
          else reject(answer && typeof answer.e === "string" ? answer.e : "the command answer could not be read");
        },
        function (error) {
          reject(text(error && error.message ? error.message : error));
        },
      ]);
    });
  }

  var callbacks = new OwnMap();
  var nextHandler = 1;

  // Answers the listener's id; the callback gets {event, id, payload}.
  function listen(event, callback) {
    var handler = nextHandler++;
    applyFunction(mapSet, callbacks, [handler, callback]);
    return applyFunction(thenOf, invoke("plugin:event|listen", { event: text(event), handler: handler }), [
      function (id) {
        return id;
      },
      function (error) {
        applyFunction(mapDelete, callbacks, [handler]);
        throw error;
      },
    ]);
  }

  function unlisten(event, id) {
    return invoke("plugin:event|unlisten", { event: text(event), eventId: id });
  }

  // Called by the shell with one event and this document's listeners for it.
  function deliver(message) {
    var list = (message && message.listeners) || [];
    for (var i = 0; i < list.length; i++) {
      var callback = applyFunction(mapGet, callbacks, [list[i].handler]);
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

// The page's way to the shell: runs first in the top frame of every document, in the
// page's own script world. It holds no key and cannot post to the shell: each call
// crosses as one text, in a DOM event on this window, to the program's own script
// world (call_world.js), which adds this run's key, posts it and sends the answer back
// the same way. A frame of another origin reaches neither this window's events nor the
// message handler, which exists only in that world.
(function () {
  "use strict";
  if (window.__TL_IPC__) return;

  var CALL = "tlipc-call";
  var ANSWER = "tlipc-answer";
  var READY = "tlipc-ready";

  // Taken now, before any page script runs, so a page that replaces globals or hooks
  // prototypes later (toJSON, setters, JSON.stringify, events) cannot change how a call travels.
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var toBase64 = window.btoa.bind(window);
  var fromCharCode = String.fromCharCode;
  var applyFunction = Reflect.apply;
  var createObject = Object.create;
  var OwnPromise = Promise;
  var text = String;
  var isView = ArrayBuffer.isView;
  var OwnArrayBuffer = ArrayBuffer;
  var OwnUint8Array = Uint8Array;
  var subarray = Uint8Array.prototype.subarray;
  var OwnMap = Map;
  var mapGet = Map.prototype.get;
  var mapSet = Map.prototype.set;
  var mapDelete = Map.prototype.delete;
  var mapForEach = Map.prototype.forEach;
  var thenOf = Promise.prototype.then;
  var indexOf = String.prototype.indexOf;
  var slice = String.prototype.slice;
  var OwnCustomEvent = CustomEvent;
  var detailOf = Object.getOwnPropertyDescriptor(CustomEvent.prototype, "detail").get;
  var dispatch = EventTarget.prototype.dispatchEvent;
  var addListener = EventTarget.prototype.addEventListener;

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

  // Calls by their number until answered; and those sent before the program's world was there.
  var pending = new OwnMap();
  var waiting = new OwnMap();
  var nextCall = 1;

  // The program's world takes a call by cancelling its event.
  function cross(request) {
    var init = createObject(null);
    init.detail = request;
    init.cancelable = true;
    return !applyFunction(dispatch, window, [new OwnCustomEvent(CALL, init)]);
  }

  // The world's script runs after this one; it says so once it listens.
  applyFunction(addListener, window, [
    READY,
    function () {
      applyFunction(mapForEach, waiting, [
        function (request, id) {
          if (cross(request)) applyFunction(mapDelete, waiting, [id]);
        },
      ]);
    },
    true,
  ]);

  function settle(call, reply) {
    var answer;
    try {
      answer = parse(reply);
    } catch (e) {
      call.reject("the command answer could not be read");
      return;
    }
    if (answer && answer.ok === true) call.resolve(answer.v);
    else call.reject(answer && typeof answer.e === "string" ? answer.e : "the command answer could not be read");
  }

  // "<call number>:<the shell's answer envelope>"
  applyFunction(addListener, window, [
    ANSWER,
    function (event) {
      var detail = applyFunction(detailOf, event, []);
      if (typeof detail !== "string") return;
      var colon = applyFunction(indexOf, detail, [":"]);
      if (colon < 0) return;
      var id = +applyFunction(slice, detail, [0, colon]);
      var call = applyFunction(mapGet, pending, [id]);
      if (!call) return;
      applyFunction(mapDelete, pending, [id]);
      settle(call, applyFunction(slice, detail, [colon + 1]));
    },
    true,
  ]);

  function invoke(cmd, args) {
    return new OwnPromise(function (resolve, reject) {
      // Plain assignments on an object without a prototype: nothing the page can hook (an
      // inherited toJSON, a setter, a descriptor's getter) is consulted while it is built.
      var fields = createObject(null);
      fields.c = text(cmd);
      try {
        var bytes = bytesOf(args);
        if (bytes !== null) fields.b = bytes;
        // The page's own arguments are serialised apart, as a text: their hooks see only them.
        else fields.a = text(stringify(args === undefined || args === null ? {} : args));
      } catch (e) {
        reject(text(e && e.message ? e.message : e));
        return;
      }
      var id = nextCall++;
      fields.i = id;
      var call = createObject(null);
      call.resolve = resolve;
      call.reject = reject;
      applyFunction(mapSet, pending, [id, call]);
      var request = stringify(fields);
      if (!cross(request)) applyFunction(mapSet, waiting, [id, request]);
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

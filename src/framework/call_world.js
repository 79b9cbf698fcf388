// Runs in the program's own script world, in the top frame only: the one script that
// holds this run's key and the one place where the "tlipc" message handler exists. No
// page script runs in this world, so nothing a page hooks is consulted here; the page
// interface (page_interface.js) hands each call over as a text in a DOM event.
(function () {
  "use strict";
  var KEY = "@INVOKE_KEY@";
  // Longer messages are refused here, so their text never reaches the shell.
  var MAX_LENGTH = Number("@MAX_MESSAGE_LENGTH@");
  var TOO_LARGE = "@MESSAGE_TOO_LARGE_TEXT@";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.tlipc;

  function answer(id, reply) {
    window.dispatchEvent(new CustomEvent("tlipc-answer", { detail: id + ":" + reply }));
  }

  function refusal(reason) {
    return JSON.stringify({ ok: false, e: String(reason && reason.message ? reason.message : reason) });
  }

  // One message: a first line {"k": key, "c": command, "h": page address, "b": true when the
  // body is base64 bytes}, then the body: the JSON text of the arguments, or the bytes.
  // The key goes first, so the shell refuses other senders by their first characters.
  function messageOf(call) {
    var head = { k: KEY, c: call.c, h: location.href };
    if (typeof call.b === "string") head.b = true;
    return JSON.stringify(head) + "\n" + (head.b ? call.b : call.a);
  }

  function take(event) {
    var call;
    try {
      call = typeof event.detail === "string" ? JSON.parse(event.detail) : null;
    } catch (e) {
      return;
    }
    if (!call || typeof call.i !== "number" || typeof call.c !== "string") return;
    if (typeof call.a !== "string" && typeof call.b !== "string") return;
    event.preventDefault();
    if (!channel) {
      answer(call.i, refusal("the command bridge is not available"));
      return;
    }
    var message = messageOf(call);
    if (message.length > MAX_LENGTH) {
      answer(call.i, refusal(TOO_LARGE));
      return;
    }
    var posted;
    try {
      posted = channel.postMessage(message);
    } catch (e) {
      answer(call.i, refusal(e));
      return;
    }
    posted.then(
      function (reply) {
        answer(call.i, reply);
      },
      function (error) {
        answer(call.i, refusal(error));
      },
    );
  }

  window.addEventListener("tlipc-call", take, true);
  window.dispatchEvent(new Event("tlipc-ready"));
})();

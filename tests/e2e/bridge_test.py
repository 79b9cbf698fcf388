"""The command bridge of the real program, driven from its pages."""

import functools
import http.server
import os
import threading
import unittest

from shell_session import ShellSession

PROGRAM = os.environ["TL_PROGRAM"]
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def invoke(command, args="undefined"):
    return f"window.__TL_IPC__.invoke({command!r}, {args})"


class BridgeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        handler = functools.partial(QuietHandler, directory=FIXTURES)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        # AddressSanitizer hands freed memory back at once, so a peak shows what was held, not its quarantine.
        asan = os.environ.get("ASAN_OPTIONS", "detect_leaks=0") + ":quarantine_size_mb=8"
        cls.shell = ShellSession(PROGRAM, env={"ASAN_OPTIONS": asan}).__enter__()
        cls.main = cls.shell.page("tolvi://localhost/index.html")

    @classmethod
    def tearDownClass(cls):
        cls.shell.__exit__(None, None, None)
        cls.server.shutdown()

    def test_local_page_commands_are_answered(self):
        cases = [
            (invoke("tolvi_app_ready"), {"ok": True, "v": None}),
            (invoke("tolvi_gate_show"), {"ok": True, "v": None}),
            (invoke("plugin:app|version"), {"ok": True, "v": "1.0.0"}),
            (invoke("fenlo_devtools"), {"ok": False, "e": "Command fenlo_devtools not found"}),
            (invoke("Tolvi_app_ready"), {"ok": False, "e": "Command Tolvi_app_ready not allowed by ACL"}),
            (invoke("tts_speak", "{}"), {"ok": False, "e": "invalid args `text` for command `tts_speak`: "
                                                             "command tts_speak missing required key text"}),
            (invoke("plugin:tray|new"), {"ok": False, "e": "plugin tray not found"}),
        ]
        for expression, answer in cases:
            with self.subTest(expression):
                self.assertEqual(self.main.call(expression), answer)

    def test_a_forged_key_runs_nothing(self):
        forged = ("window.webkit.messageHandlers.tlipc.postMessage(JSON.stringify("
                  "{k: 'AAAAAAAAAAAAAAAAAAAA', c: 'fenlo_devtools', h: location.href, a: '{}'}))"
                  ".then(JSON.parse)")
        self.assertEqual(self.main.call(forged),
                         {"ok": True, "v": {"ok": False, "e": "the command message does not carry this run's key"}})

    def test_an_iframe_cannot_call(self):
        probe = """new Promise(resolve => {
            const frame = document.createElement('iframe');
            frame.sandbox = 'allow-scripts';
            frame.srcdoc = `<script>
              const report = r => parent.postMessage(r, '*');
              const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tlipc;
              const seen = {ipc: typeof window.__TL_IPC__, api: typeof window.__TL_API__};
              if (!handler) { report(Object.assign(seen, {answer: 'no handler'})); }
              else handler.postMessage(JSON.stringify({k: '', c: 'tolvi_app_ready', h: location.href, a: '{}'}))
                .then(a => report(Object.assign(seen, {answer: JSON.parse(a).e})),
                      e => report(Object.assign(seen, {answer: String(e)})));
            <\\/script>`;
            addEventListener('message', event => { if (event.source === frame.contentWindow) resolve(event.data); });
            document.body.appendChild(frame);
        })"""
        report = self.main.call(probe)["v"]
        self.assertEqual(report["ipc"], "undefined")
        self.assertEqual(report["api"], "undefined")
        self.assertIn(report["answer"], ("no handler", "the command message does not carry this run's key"))

    def test_a_flood_of_keyless_messages_from_a_frame_costs_the_window_next_to_nothing(self):
        def peak_kib():
            with open(f"/proc/{self.shell.shell.pid}/status") as status:
                return next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))

        before = peak_kib()
        flood = f"http://127.0.0.1:{self.server.server_address[1]}/flood.html"
        self.main.evaluate(f"""window.__flood = {{}};
            addEventListener('message', event => Object.assign(window.__flood, event.data));
            const frame = document.createElement('iframe');
            frame.src = {flood!r};
            document.body.appendChild(frame); true""")
        self.shell.wait(lambda: self.main.evaluate("window.__flood.posted"), 20, "the frame's messages")
        # The flood went ahead of this call on the same connection: it answers only after them.
        timed = ("(async () => { const t = performance.now(); await " + invoke("plugin:app|version")
                 + "; return performance.now() - t; })()")
        self.assertLess(self.main.call(timed, timeout=60)["v"], 3000)
        self.shell.wait(lambda: self.main.evaluate("window.__flood.refusals"), 20, "the frame's refusals")
        self.assertEqual(self.main.evaluate("window.__flood.refusals"),
                         ["the command message does not carry this run's key"] * 4)
        # What is left is WebKit's own copy of each message on its way in.
        self.assertLess(peak_kib() - before, 200 * 1024)

    def test_two_async_calls_in_flight_both_settle(self):
        both = ("Promise.allSettled([" + invoke("tolvi_window_ctl", "{op: 'no-such-op'}") + ", "
                + invoke("tolvi_window_ctl", "{op: 'front'}") + "]).then(r => r.map(x => x.status))")
        self.assertEqual(self.main.call(both)["v"], ["rejected", "fulfilled"])

    def test_zz_a_foreign_page_is_refused_by_the_access_check(self):
        foreign = f"http://127.0.0.1:{self.server.server_address[1]}/foreign.html"
        self.main.evaluate(f"location.href = {foreign!r}; true")
        # The inspector keeps one connection per page; it follows the page to its new document.
        page = self.main

        def loaded():
            try:
                return page.evaluate("location.href + ' ' + document.readyState") == foreign + " complete"
            except (RuntimeError, TimeoutError):
                return False

        self.shell.wait(loaded, 20, "the foreign page")
        self.assertEqual(page.call(invoke("tolvi_app_ready")),
                         {"ok": False, "e": "Command tolvi_app_ready not allowed by ACL"})
        self.assertEqual(page.call(invoke("plugin:app|version")),
                         {"ok": False, "e": "Command plugin:app|version not allowed by ACL"})


if __name__ == "__main__":
    unittest.main()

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


# What a frame reports of the shell's ways that it can see.
with open(os.path.join(FIXTURES, "frame.js")) as script:
    FRAME_REPORT = script.read()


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

    def peak_kib(self):
        with open(f"/proc/{self.shell.shell.pid}/status") as status:
            return next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))

    def reset_peak(self):
        with open(f"/proc/{self.shell.shell.pid}/clear_refs", "w") as refs:
            refs.write("5")
        return self.peak_kib()

    def test_no_page_script_and_no_frame_reaches_the_message_handler(self):
        other_origin = f"http://127.0.0.1:{self.server.server_address[1]}/"
        probe = """new Promise(resolve => {
            const frame = document.createElement('iframe');
            FRAME
            addEventListener('message', event => { if (event.source === frame.contentWindow) resolve(event.data); });
            document.body.appendChild(frame);
        })"""
        frames = {
            "a sandboxed frame": "frame.sandbox = 'allow-scripts'; frame.srcdoc = `<script>"
                                 + FRAME_REPORT + "<\\/script>`;",
            "a frame of another origin": f"frame.src = '{other_origin}frame.html';",
        }
        none = {"handler": "undefined", "ipc": "undefined", "api": "undefined"}
        top = ("({handler: typeof (window.webkit && window.webkit.messageHandlers"
               " && window.webkit.messageHandlers.tlipc), ipc: typeof window.__TL_IPC__, api: typeof window.__TL_API__})")
        self.assertEqual(self.main.evaluate(top), dict(none, ipc="object", api="object"))
        for name, setup in frames.items():
            with self.subTest(name):
                self.assertEqual(self.main.call(probe.replace("FRAME", setup))["v"], none)

    def test_a_flooding_frame_of_another_origin_costs_the_window_nothing(self):
        timed = ("(async () => { const t = performance.now(); await " + invoke("plugin:app|version")
                 + "; return performance.now() - t; })()")
        at_rest = max(self.main.call(timed)["v"] for _ in range(5))
        before = self.reset_peak()
        flood = f"http://127.0.0.1:{self.server.server_address[1]}/flood.html"
        self.main.evaluate(f"""window.__flood = {{}};
            addEventListener('message', event => {{
              if (event.data && event.data.flood) window.__flood[event.data.flood] = event.data; }});
            const frame = document.createElement('iframe');
            frame.src = {flood!r};
            document.body.appendChild(frame); true""")
        self.shell.wait(lambda: self.main.evaluate("window.__flood.started"), 30, "the frame's start")
        during = []
        while not self.main.evaluate("window.__flood.ended"):
            during.append(self.main.call(timed, timeout=30)["v"])
        report = self.main.evaluate("window.__flood.ended")
        self.assertEqual(report["found"], [])
        self.assertGreater(report["tries"], 8)
        self.assertTrue(during)
        # At rest a call takes some milliseconds; a frame that reached the window's thread made it take seconds.
        self.assertLess(max(during), max(2000, 20 * at_rest), (at_rest, during))
        # A single message of the frame, had it reached the window, held over 100 MiB.
        self.assertLess(self.peak_kib() - before, 64 * 1024)

    def test_every_call_is_answered_whatever_its_arguments(self):
        deep = "(() => { let d = []; for (let i = 0; i < DEPTH; i++) d = [d]; return d; })()"
        cases = [
            (deep.replace("DEPTH", "100000"), None),
            (deep.replace("DEPTH", "10000"), "the command message could not be read"),
            ("new Array(30e6).fill(0)", "the command arguments have too many elements"),
            ("{paths: new Array(2e6).fill('/tmp')}", "the command arguments have too many elements"),
            ("{data: 'A'.repeat(65 * 1024 * 1024)}", "the command message is too large"),
        ]
        for args, refusal in cases:
            with self.subTest(args):
                before = self.reset_peak()
                answer = self.main.call(invoke("plugin:app|version", args), timeout=60)
                self.assertFalse(answer["ok"])
                if refusal is not None:
                    self.assertEqual(answer["e"], refusal)
                # The text of the largest message the window reads, a copy of it, and WebKit's own on its way in.
                self.assertLess(self.peak_kib() - before, 320 * 1024)
        # The same nesting written by the page itself and handed straight to the program's world.
        forged = """new Promise(resolve => {
            addEventListener('tlipc-answer', e => { if (e.detail.startsWith('777:')) resolve(JSON.parse(e.detail.slice(4))); });
            dispatchEvent(new CustomEvent('tlipc-call', {detail: JSON.stringify(
                {i: 777, c: 'plugin:app|version', a: '['.repeat(1e5) + ']'.repeat(1e5)})}));
        })"""
        self.assertEqual(self.main.call(forged)["v"], {"ok": False, "e": "the command message could not be read"})
        self.assertEqual(self.main.call(invoke("plugin:app|version")), {"ok": True, "v": "1.0.0"})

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

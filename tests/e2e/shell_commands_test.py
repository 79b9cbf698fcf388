"""Window commands and the offline page of the real program under Xvfb and openbox."""

import os
import re
import tempfile
import time
import unittest

from shell_session import ShellSession, free_port, wait_for

PROGRAM = os.environ["TL_PROGRAM"]
PANEL_URL = "https://panel.tolvi.test/app/system-monitor?standalone=1&sv=1.0.0.8"
# Without a session bus GLib would try to start one and wait for it.
QUIET_DESKTOP = {"GSETTINGS_BACKEND": "memory", "NO_AT_BRIDGE": "1"}


def invoke(command, args="undefined"):
    return f"window.__TL_IPC__.invoke({command!r}, {args})"


def ok(value=None):
    return {"ok": True, "v": value}


def refused(text):
    return {"ok": False, "e": text}


class WindowCommandsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.shell = ShellSession(PROGRAM, env=QUIET_DESKTOP).__enter__()
        cls.main = cls.shell.page("tolvi://localhost/index.html")

        def main_alone():
            windows = cls.shell.visible_windows()
            return list(windows) if len(windows) == 1 and list(windows.values())[0] != (640, 400) else None

        cls.window = wait_for(main_alone, 40, "the main window alone")[0]

    @classmethod
    def tearDownClass(cls):
        cls.shell.__exit__(None, None, None)

    def ctl(self, op, sizes=""):
        return self.main.call(invoke("tolvi_window_ctl", "{op: %r%s}" % (op, sizes)))

    def state(self):
        return self.shell.x(["xprop", "-id", self.window, "_NET_WM_STATE", "_NET_FRAME_EXTENTS"])

    def geometry(self):
        text = self.shell.x(["xdotool", "getwindowgeometry", self.window])
        match = re.search(r"Position: (-?\d+),(-?\d+).*Geometry: (\d+)x(\d+)", text, re.S)
        return tuple(int(n) for n in match.groups()) if match else None

    def test_a_operations_reach_the_window_manager(self):
        def has(atom):
            return lambda: atom in self.state()

        def lacks(atom):
            return lambda: atom not in self.state()

        framed = lambda: "_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0" not in self.state()
        frameless = lambda: "_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0" in self.state()
        sized = lambda: (self.geometry() or (0, 0, 0, 0))[2:] == (900, 600) and "MAXIMIZED" not in self.state()
        cases = [
            ("size", ", width: 900, height: 600", sized),
            ("ontop", "", has("_NET_WM_STATE_ABOVE")),
            ("notontop", "", lacks("_NET_WM_STATE_ABOVE")),
            ("frameless", "", frameless),
            ("framed", "", framed),
            ("maximize", "", has("_NET_WM_STATE_MAXIMIZED_HORZ")),
            ("size", ", width: 900, height: 600", sized),
            ("fullscreen", "", has("_NET_WM_STATE_FULLSCREEN")),
            ("size", ", width: 900, height: 600", sized),
            ("minimize", "", has("_NET_WM_STATE_HIDDEN")),
            ("front", "", lacks("_NET_WM_STATE_HIDDEN")),
        ]
        for op, sizes, took_effect in cases:
            with self.subTest(op):
                self.assertEqual(self.ctl(op, sizes), ok())
                wait_for(took_effect, 5, op + " to take effect")

    def test_b_size_centres_the_window(self):
        self.assertEqual(self.ctl("maximize"), ok())
        wait_for(lambda: "MAXIMIZED" in self.state(), 5, "maximised")
        self.assertEqual(self.ctl("size", ", width: 800, height: 500"), ok())
        wait_for(lambda: (self.geometry() or (0, 0, 0, 0))[2:] == (800, 500), 5, "the new size")
        x, y, _, _ = self.geometry()
        self.assertAlmostEqual(x, (1600 - 800) / 2, delta=30)
        self.assertAlmostEqual(y, (1000 - 500) / 2, delta=40)

    def test_c_bridge_runs_in_the_main_page(self):
        globals_ = "[window.__TOLVI_DESKTOP__, window.__TL_SCOPE_GUARD__, " \
                   "window.__tlScopeTarget(window.__TL_PANEL_URL, 'https://panel.tolvi.test/', '')]"
        self.assertEqual(self.main.evaluate(globals_), [True, True, PANEL_URL])

    def test_c_refusals(self):
        cases = [
            (invoke("tolvi_window_ctl", "{op: 'Size'}"), refused("tolvi_window_ctl: unknown op")),
            (invoke("tolvi_window_ctl", "{op: ''}"), refused("tolvi_window_ctl: unknown op")),
            (invoke("tolvi_open_window", "{url: 'http://panel.tolvi.test/app/x'}"),
             refused("tolvi_open_window: foreign host refused")),
            (invoke("tolvi_open_window", "{url: 'https://evil.test/app/x'}"),
             refused("tolvi_open_window: foreign host refused")),
            (invoke("tolvi_open_window", "{url: '/app/x'}"), refused("tolvi_open_window: bad address")),
            (invoke("tolvi_open_app_window", "{url: 'http://panel.tolvi.test/app/terminal'}"),
             refused("foreign host refused")),
            (invoke("tolvi_open_app_window", "{url: '/app/terminal'}"), refused("bad address")),
        ]
        for expression, answer in cases:
            with self.subTest(expression):
                self.assertEqual(self.main.call(expression), answer)

    def test_c_framework_window_reads_and_the_maximise_toggle(self):
        reads = "Promise.all(['title', 'is_visible', 'is_decorated', 'is_resizable', 'is_minimized'].map(" \
                "c => window.__TL_IPC__.invoke('plugin:window|' + c)))"
        self.assertEqual(self.main.call(reads), ok(["System Monitor", True, True, True, False]))
        maximized = lambda: self.main.call(invoke("plugin:window|is_maximized"))["v"]
        was = maximized()
        for _ in range(2):
            self.assertEqual(self.main.call(invoke("plugin:window|internal_toggle_maximize")), ok())
            wait_for(lambda: maximized() != was and (("MAXIMIZED" in self.state()) != was), 5, "the toggle")
            was = not was
        self.assertEqual(self.main.call(invoke("plugin:window|set_size", "{}"))["ok"], False)

    def test_d_an_existing_label_is_brought_forward_unchanged(self):
        before = set(self.shell.visible_windows())
        self.assertEqual(self.main.call(invoke("tolvi_open_window", "{url: 'https://panel.tolvi.test/app/x', label: 'main'}")),
                         ok())
        self.assertEqual(self.main.evaluate("location.href"), "tolvi://localhost/index.html")
        self.assertEqual(set(self.shell.visible_windows()), before)

    def test_e_a_panel_window_opens_once_per_label(self):
        request = "{url: 'https://panel.tolvi.test/app/chess', label: 'tolvi-battle-1!', title: 'Chess board'}"
        self.assertEqual(self.main.call(invoke("tolvi_open_window", request)), ok())
        self.assertEqual(self.main.call(invoke("tolvi_open_window", request)), ok())
        named = lambda: self.shell.x(["xdotool", "search", "--onlyvisible", "--name", "Chess board"]).split()
        wait_for(named, 10, "the panel window")
        time.sleep(0.5)
        self.assertEqual(len(named()), 1)

    def test_z_close(self):
        # The page goes with its window, so the answer has nowhere to arrive.
        # The inspector may close the connection before the evaluation is answered.
        try:
            self.main.evaluate(invoke("tolvi_window_ctl", "{op: 'close'}") + "; true")
        except ConnectionError:
            pass
        wait_for(lambda: self.window not in self.shell.visible_windows(), 10, "the main window to close")


class SpeechBridgeTest(unittest.TestCase):
    def test_page_speech_reaches_the_speech_tool(self):
        record_args = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "record-args")
        with tempfile.TemporaryDirectory() as tools:
            os.symlink(os.path.abspath(record_args), os.path.join(tools, "spd-say"))
            log = os.path.join(tools, "runs.log")
            env = dict(QUIET_DESKTOP, PATH=tools + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
                       TL_RECORD_LOG=log)
            with ShellSession(PROGRAM, env=env) as shell:
                main = shell.page("tolvi://localhost/index.html")
                pong = """new Promise(resolve => {
                    addEventListener('message', e => { if (e.data && e.data.type === 'tolvi.tts.pong') resolve(true); });
                    postMessage({type: 'tolvi.tts.ping'}, '*');
                })"""
                self.assertEqual(main.call(pong), ok(True))
                main.evaluate("postMessage({type: 'tolvi.tts.speak', text: ' -o x hello ', lang: 'de-AT', rate: 2}, '*'); true")

                def runs():
                    if not os.path.exists(log):
                        return None
                    with open(log, encoding="utf-8") as lines:
                        found = [line.rstrip("\n").split("\x1f")[1:] for line in lines]
                    return found if len(found) >= 2 else None

                self.assertEqual(wait_for(runs, 10, "the speech tool"),
                                 [["-C"], ["-r", "100", "-l", "de", "--", "-o x hello"]])


class WindowThreadTest(unittest.TestCase):
    """Commands that wait on another program or on D-Bus leave the window's thread answering."""

    HANG_SECONDS = 6

    def test_speech_and_the_sign_in_state_wait_off_the_window_thread(self):
        with tempfile.TemporaryDirectory() as tools:
            with open(os.path.join(tools, "spd-say"), "w", encoding="utf-8") as script:
                script.write(f"#!/bin/sh\nexec sleep {self.HANG_SECONDS}\n")
            os.chmod(os.path.join(tools, "spd-say"), 0o755)
            # A Secret Service that the bus starts but that never takes its name: every call to it
            # waits until the starter gives up.
            services = os.path.join(tools, "data", "dbus-1", "services")
            os.makedirs(services)
            with open(os.path.join(services, "org.freedesktop.secrets.service"), "w", encoding="utf-8") as service:
                service.write(f"[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/sleep {self.HANG_SECONDS}\n")
            env = dict(QUIET_DESKTOP, PATH=tools + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
                       XDG_DATA_HOME=os.path.join(tools, "data"))
            with ShellSession(PROGRAM, env=env) as shell:
                main = shell.page("tolvi://localhost/index.html", timeout=60)
                slow = {"speak": ("tts_speak", "{text: 'hello'}", None),
                        "state": ("tolvi_signin_state", "undefined", {"signed_in": False})}
                for slot, (command, args, _) in slow.items():
                    main.evaluate(f"window.__{slot} = null; window.__TL_IPC__.invoke('{command}', {args})"
                                  f".then(v => {{ window.__{slot} = {{ok: true, v: v}}; }},"
                                  f" e => {{ window.__{slot} = {{ok: false, e: String(e)}}; }}); true")
                started = time.monotonic()
                self.assertEqual(main.call(invoke("plugin:app|version")), ok("1.0.0"))
                self.assertLess(time.monotonic() - started, self.HANG_SECONDS / 2)
                for slot, (command, _, answer) in slow.items():
                    with self.subTest(command=command):
                        self.assertEqual(wait_for(lambda: main.evaluate(f"window.__{slot}"), 40, command), ok(answer))


class OfflinePageTest(unittest.TestCase):
    def test_a_failed_load_shows_the_offline_page_and_retries_the_panel(self):
        with ShellSession(PROGRAM, env=QUIET_DESKTOP) as shell:
            main = shell.page("tolvi://localhost/index.html")
            closed = f"http://127.0.0.1:{free_port()}/"
            main.evaluate(f"location.href = {closed!r}; true")
            notice = "[location.href, document.title, document.querySelector('small').textContent, U]"
            shown = wait_for(lambda: self.offline(main, notice), 15, "the offline page")
            self.assertEqual(shown, ["about:blank", "System Monitor", "کدِ خطا · error 12", PANEL_URL])
            # The notice is not the application's own page, whatever it retries.
            self.assertEqual(main.call(invoke("tolvi_app_ready")),
                             refused("Command tolvi_app_ready not allowed by ACL"))

            main.evaluate("window.__first = true; true")
            started = time.monotonic()
            # The panel host does not resolve here, so the retry ends in a new notice. A loaded
            # machine delays the page's timer, so the wait is generous; the lower bound is the check.
            retried = wait_for(lambda: self.offline(main, "!window.__first && document.querySelector('small').textContent"),
                               45, "the retry")
            self.assertEqual(retried, "کدِ خطا · error 13")
            self.assertGreater(time.monotonic() - started, 5)

    def test_b_the_notice_speaks_the_users_language(self):
        for lang, title in [("fa_IR.UTF-8", "پایشگرِ سامانه"), ("de_DE.UTF-8", "System Monitor")]:
            with self.subTest(lang), ShellSession(PROGRAM, env=dict(QUIET_DESKTOP, LANG=lang)) as shell:
                main = shell.page("tolvi://localhost/index.html")
                main.evaluate(f"location.href = 'http://127.0.0.1:{free_port()}/'; true")
                shown = wait_for(lambda: self.offline(main, "[document.title, document.querySelector('h1').textContent]"),
                                 15, "the offline page")
                self.assertEqual(shown, [title, title])

    @staticmethod
    def offline(page, expression):
        try:
            if page.evaluate("typeof U === 'string' && document.readyState === 'complete'"):
                return page.evaluate(expression)
        except (RuntimeError, OSError):
            return None
        return None


if __name__ == "__main__":
    unittest.main()

"""The real program starts with the splash, then shows the main window once its page is ready."""

import os
import re
import subprocess
import tempfile
import unittest

from shell_session import ShellSession

PROGRAM = os.environ["TL_PROGRAM"]


class StartupTest(unittest.TestCase):
    def test_splash_first_then_main_after_readiness(self):
        with ShellSession(PROGRAM) as shell:
            splash = shell.wait(lambda: shell.visible_windows(), 30, "the first window")
            self.assertEqual(list(splash.values()), [(640, 400)])

            line = shell.wait(lambda: re.search(r"splash: closed after (\d+) ms \((page ready|timeout)\)\n",
                                              shell.stderr()), 40, "the watchdog's line")
            self.assertEqual(line.group(2), "page ready")
            self.assertGreaterEqual(int(line.group(1)), 1500)

            def only_main():
                windows = list(shell.visible_windows().values())
                return windows if len(windows) == 1 and windows[0] != (640, 400) else None

            main = shell.wait(only_main, 10, "the main window alone")
            width, height = main[0]
            self.assertGreater(width, 1280, "the main window opens maximised")
            self.assertGreater(height, 800)

    def test_pages_get_their_globals(self):
        with ShellSession(PROGRAM) as shell:
            splash = shell.page("tolvi://localhost/splash.html")
            self.assertEqual(splash.evaluate("window.__TL_LANG"), "")
            self.assertEqual(splash.evaluate("document.documentElement.dir"), "ltr")
            main = shell.page("tolvi://localhost/index.html")
            self.assertEqual(main.evaluate("window.__TL_BOOT_LANG"), "")
            self.assertEqual(main.evaluate("window.__TL_PANEL_URL"),
                             "https://panel.tolvi.test/app/system-monitor?standalone=1&sv=1.0.0.8")

    def test_website_data_and_cache_are_the_users_alone(self):
        identifier = "io.tolvi.desktop.system-monitor"
        with tempfile.TemporaryDirectory() as data_home:
            # Left open by an older run: it is closed again.
            data = os.path.join(data_home, identifier)
            os.mkdir(data)
            os.chmod(data, 0o755)
            with ShellSession(PROGRAM, env={"XDG_DATA_HOME": data_home}) as shell:
                main = shell.page("tolvi://localhost/index.html")
                main.evaluate("localStorage.setItem('tl.probe', '1'); true")
                shell.wait(lambda: os.path.isdir(os.path.join(data, "localstorage")), 30, "the local storage")
                cache = os.path.join(shell.home, "cache", identifier)
                modes = {folder: os.stat(folder).st_mode & 0o777 for folder in (data, cache)}
                self.assertEqual(modes, {data: 0o700, cache: 0o700})

    def test_local_origin_serves_the_main_page_and_content_types(self):
        with ShellSession(PROGRAM) as shell:
            main = shell.page("tolvi://localhost/index.html")
            fetched = main.call("Promise.all(['tolvi://localhost/', 'tolvi://localhost/style.css',"
                                " 'tolvi://localhost/icon.png'].map(u => fetch(u).then(async r =>"
                                " [r.status, r.headers.get('content-type'), (await r.text()).length])))")
            self.assertTrue(fetched["ok"], fetched)
            (root, css, png) = fetched["v"]
            self.assertEqual(root[:2], [200, "text/html"])
            index = main.call("fetch('tolvi://localhost/index.html').then(r => r.text()).then(t => t.length)")
            self.assertEqual(root[2], index["v"])
            self.assertEqual(css[:2], [200, "text/css"])
            self.assertEqual(png[:2], [200, "image/png"])

    def test_first_argument_on_the_panel_host_reaches_the_page_as_typed(self):
        typed = 'https://PANEL.tolvi.test:8443/app/terminal?q="x"'
        with ShellSession(PROGRAM, args=[typed]) as shell:
            main = shell.page("tolvi://localhost/index.html")
            self.assertEqual(main.evaluate("window.__TL_PANEL_URL"), typed)


    def test_without_a_display_the_shell_ends_with_code_101(self):
        with tempfile.TemporaryDirectory() as home:
            env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "LANG": "C.UTF-8",
                   "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "detect_leaks=0")}
            run = subprocess.run([PROGRAM], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 101)
        self.assertIn("error while running tolvi desktop shell", run.stderr)

    def test_windows_carry_the_program_identity(self):
        with ShellSession(PROGRAM) as shell:
            window = next(iter(shell.wait(lambda: shell.visible_windows(), 30, "a window")))
            self.assertIn('WM_CLASS(STRING) = "io.tolvi.desktop.system-monitor", "io.tolvi.desktop.system-monitor"',
                          shell.x(["xprop", "-id", window, "WM_CLASS"]))


if __name__ == "__main__":
    unittest.main()

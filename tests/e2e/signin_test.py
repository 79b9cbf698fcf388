"""The shared sign-in in the running program: its start-up line, and a sign-out made
by another program of the family resetting the main window."""

import os
import subprocess
import tempfile
import time
import unittest

from shell_session import ShellSession, wait_for

PROGRAM = os.environ["TL_PROGRAM"]
PANEL_URL = "https://panel.tolvi.test/app/system-monitor?standalone=1&sv=1.0.0.8"
QUIET_DESKTOP = {"GSETTINGS_BACKEND": "memory", "NO_AT_BRIDGE": "1"}
RESET_LINE = "[tolvi-signin] signed out elsewhere: clearing this app's cookies and showing the sign-in wall\n"


def sign_out_elsewhere(shell):
    """The one-shot sign-out of another copy, in the same session."""
    run = subprocess.run([PROGRAM, "--tolvi-signout"], env=shell.env, capture_output=True, text=True, timeout=60)
    return run.returncode, run.stdout


def shown(page, expression):
    try:
        if page.evaluate("document.readyState === 'complete'"):
            return page.evaluate(expression)
    except (RuntimeError, OSError):
        return None
    return None


class SignoutWatchTest(unittest.TestCase):
    def test_a_sign_out_elsewhere_clears_the_data_and_sends_the_window_to_the_panel(self):
        with ShellSession(PROGRAM, env=QUIET_DESKTOP) as shell:
            main = shell.page("tolvi://localhost/index.html")
            shell.wait(lambda: "[tolvi-signin] start: own sign-in (no-record)\n" in shell.stderr(), 15, "the start-up")
            main.evaluate("localStorage.setItem('tl.e2e', 'kept'); true")

            self.assertEqual(sign_out_elsewhere(shell), (0, "shared sign-in: signed out (no record)\n"))
            shell.wait(lambda: RESET_LINE in shell.stderr(), 15, "the sign-out to be seen")
            # The panel host does not resolve here, so its failed load shows the offline notice.
            notice = wait_for(lambda: shown(main, "typeof U === 'string' && [location.href, U]"), 20, "the panel's load")
            self.assertEqual(notice, ["about:blank", PANEL_URL])

            main.evaluate("location.href = 'tolvi://localhost/index.html'; true")
            kept = wait_for(lambda: shown(main, "location.protocol === 'tolvi:' && [localStorage.getItem('tl.e2e')]"),
                            20, "the local page again")
            self.assertEqual(kept, [None])
            self.assertEqual(shell.stderr().count(RESET_LINE), 1)

    def test_b_switched_off_nothing_is_watched(self):
        with ShellSession(PROGRAM, env=dict(QUIET_DESKTOP, TOLVI_SHARED_SIGNIN=" 0 ")) as shell:
            main = shell.page("tolvi://localhost/index.html")
            shell.wait(lambda: "[tolvi-signin] start: off\n" in shell.stderr(), 15, "the start-up")
            self.assertEqual(sign_out_elsewhere(shell), (0, "shared sign-in: signed out (no record)\n"))
            main.evaluate("window.__kept = true; true")
            # Well past two passes of the watcher.
            time.sleep(4)
            self.assertTrue(main.evaluate("window.__kept === true"))
            self.assertNotIn(RESET_LINE, shell.stderr())


class StartupSigninTest(unittest.TestCase):
    def test_a_held_device_lock_does_not_hold_up_the_first_window(self):
        with tempfile.TemporaryDirectory() as signin_dir:
            # Another program of the family holds the lock, so the start-up waits its 3 s for it.
            with open(os.path.join(signin_dir, "device.lock"), "w") as lock:
                lock.write("1")
            with ShellSession(PROGRAM, env=dict(QUIET_DESKTOP, TOLVI_SIGNIN_DIR=signin_dir)) as shell:
                shell.wait(lambda: shell.visible_windows(), 30, "the first window")
                self.assertNotIn("start: own sign-in", shell.stderr())
                shell.wait(lambda: "[tolvi-signin] start: own sign-in (busy)\n" in shell.stderr(), 15, "the start-up")


if __name__ == "__main__":
    unittest.main()

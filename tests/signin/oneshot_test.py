"""The one-shot sign-in modes of the real program, run as a user runs them.

Runs inside tests/shared-signin/run_with_keyring.sh: a private session bus with an
unlocked gnome-keyring, where secret-tool plants and reads the shared record.
"""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

PROGRAM = os.environ["TL_PROGRAM"]
RECORD = '{"v":1,"user_id":"u1","refresh_token":"0123456789abcdef","updated_at":1}'
KEY = ["service", "tolvi.desktop.signin", "account", "shared"]


def store(text, collection=None):
    into = [f"--collection={collection}"] if collection else []
    subprocess.run(["secret-tool", "store", "--label=test"] + into + KEY, input=text, text=True, check=True)


def stored():
    return subprocess.run(["secret-tool", "lookup"] + KEY, capture_output=True, text=True).stdout


def clear():
    subprocess.run(["secret-tool", "clear"] + KEY, check=False)


def entries():
    found = subprocess.run(["secret-tool", "search", "--all"] + KEY, capture_output=True, text=True).stdout
    return sum(line.startswith("[/") for line in found.splitlines())


class OneShotCase(unittest.TestCase):
    def setUp(self):
        clear()
        self.dir = tempfile.mkdtemp(prefix="tl-signin-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        # No display, and no way out to the network: the panel's origin is never reached.
        self.env = {name: os.environ[name] for name in ("PATH", "HOME", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR",
                                                       "ASAN_OPTIONS", "UBSAN_OPTIONS") if name in os.environ}
        self.env.update({"TOLVI_SIGNIN_DIR": self.dir, "LANG": "C.UTF-8", "https_proxy": "http://127.0.0.1:9"})

    def run_program(self, *args, **env):
        return subprocess.run([PROGRAM] + list(args), env=dict(self.env, **env), capture_output=True, text=True,
                              timeout=60)

    def marker(self):
        path = os.path.join(self.dir, "signed-out-at")
        if not os.path.exists(path):
            return 0
        with open(path, encoding="ascii") as marker:
            return int(marker.read())


class OneShotModesTest(OneShotCase):
    def test_state_reads_the_record(self):
        for text, expected in [(None, "signed out"), (RECORD, "signed in"), ('{"v":2}', "signed out")]:
            with self.subTest(text):
                clear()
                if text:
                    store(text)
                run = self.run_program("--tolvi-signin-state", TOLVI_SHARED_SIGNIN="0")
                self.assertEqual((run.returncode, run.stdout, run.stderr), (0, f"shared sign-in: {expected}\n", ""))
                self.assertEqual(stored(), text or "")

    def test_state_wins_over_sign_out_wherever_the_switches_stand(self):
        store(RECORD)
        for args in [("--tolvi-signout", "--tolvi-signin-state"), ("--tolvi-signin-state", "x", "--tolvi-signout")]:
            run = self.run_program(*args)
            self.assertEqual((run.returncode, run.stdout), (0, "shared sign-in: signed in\n"))
        self.assertEqual(stored(), RECORD)
        self.assertEqual(self.marker(), 0)

    def test_sign_out_removes_the_record_and_raises_the_marker(self):
        store(RECORD)
        run = self.run_program("https://panel.tolvi.test/app/x", "--tolvi-signout")
        self.assertEqual((run.returncode, run.stdout, run.stderr), (0, "shared sign-in: signed out (record removed)\n", ""))
        self.assertEqual(stored(), "")
        first = self.marker()
        self.assertGreater(first, 0)
        run = self.run_program("--tolvi-signout")
        self.assertEqual((run.returncode, run.stdout), (0, "shared sign-in: signed out (no record)\n"))
        self.assertGreater(self.marker(), first)

    def test_failed_sign_out_says_why_with_code_2(self):
        store(RECORD)
        with open(os.path.join(self.dir, "device.lock"), "w") as lock:
            lock.write("1")
        started = time.monotonic()
        run = self.run_program("--tolvi-signout")
        self.assertEqual((run.returncode, run.stdout, run.stderr), (2, "", "shared sign-in: sign-out failed (busy)\n"))
        self.assertGreater(time.monotonic() - started, 2.5)
        self.assertEqual(stored(), RECORD)
        os.remove(os.path.join(self.dir, "device.lock"))

        no_bus = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/tolvi-no-bus"}
        run = self.run_program("--tolvi-signout", **no_bus)
        self.assertEqual((run.returncode, run.stdout, run.stderr), (2, "", "shared sign-in: sign-out failed (no-vault)\n"))
        run = self.run_program("--tolvi-signin-state", **no_bus)
        self.assertEqual((run.returncode, run.stdout), (0, "shared sign-in: signed out\n"))
        self.assertEqual(stored(), RECORD)


class LockedLoginTest(OneShotCase):
    """The login keyring holds a record and is locked, as a screen lock leaves it; the valid
    record lies in the unlocked session collection. Runs on a keyring of its own, since nothing
    unlocks the login keyring again without a prompt."""

    @classmethod
    def setUpClass(cls):
        store('{"v":1,"user_id":"stale","refresh_token":"fedcba9876543210","updated_at":900}')
        subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.secrets",
                        "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                        "array:objpath:/org/freedesktop/secrets/collection/login"], capture_output=True, check=True)

    def test_state_and_sign_out_work_on_the_unlocked_record(self):
        self.assertEqual(entries(), 1)
        store(RECORD, collection="session")
        passed_over = "[tolvi-signin] {}: locked entries passed over: 1\n"
        run = self.run_program("--tolvi-signin-state")
        self.assertEqual((run.returncode, run.stdout, run.stderr),
                         (0, "shared sign-in: signed in\n", passed_over.format("read")))
        run = self.run_program("--tolvi-signout")
        self.assertEqual((run.returncode, run.stdout, run.stderr),
                         (0, "shared sign-in: signed out (record removed)\n",
                          passed_over.format("read") + passed_over.format("delete")))
        self.assertGreater(self.marker(), 0)
        self.assertEqual(entries(), 1)
        run = self.run_program("--tolvi-signin-state")
        self.assertEqual((run.returncode, run.stdout), (0, "shared sign-in: signed out\n"))


if __name__ == "__main__":
    unittest.main()

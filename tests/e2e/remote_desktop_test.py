"""The remote-desktop engine commands through the real program built for the Remote Desktop app."""

import json
import os
import shutil
import tempfile
import time
import unittest

from shell_session import ShellSession, wait_for

PROGRAM = os.environ["TL_PROGRAM"]


def script(path, body):
    with open(path, "w") as program:
        program.write("#!/bin/sh\n" + body + "\n")
    os.chmod(path, 0o700)


def start_with_engine(cls, prefix, engine_body, pkexec_body):
    """Starts the program with an engine under its program folder and a pkexec on PATH, both
    scripts written into a new folder of the test's own by the functions given, from its path."""
    cls.folder = tempfile.mkdtemp(prefix=prefix)
    cls.engine = os.path.join(cls.folder, "programs", "TolviRemoteDesktop", "TolviRemoteDesktop.exe")
    os.makedirs(os.path.dirname(cls.engine))
    script(cls.engine, engine_body(cls.folder))
    os.mkdir(os.path.join(cls.folder, "bin"))
    script(os.path.join(cls.folder, "bin", "pkexec"), pkexec_body(cls.folder))
    env = {"ProgramFiles": os.path.join(cls.folder, "programs"),
           "PATH": os.path.join(cls.folder, "bin") + ":" + os.environ.get("PATH", "/usr/bin:/bin")}
    cls.shell = ShellSession(PROGRAM, env=env).__enter__()
    cls.main = cls.shell.page("tolvi://localhost/index.html")


class RemoteDesktopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # An engine under the program folder that prints a log line and its status and records its
        # flags, and a pkexec that records what it was asked to run elevated.
        start_with_engine(
            cls, "tl-remote-",
            lambda folder: 'echo "$@" >> "%s/engine-argv"\necho log line\necho \'{"service":true,"id":"42"}\'' % folder,
            lambda folder: 'printf "%%s|" "$@" >> "%s/pkexec-argv"; echo >> "%s/pkexec-argv"' % (folder, folder))

    @classmethod
    def tearDownClass(cls):
        cls.shell.__exit__(None, None, None)
        shutil.rmtree(cls.folder, ignore_errors=True)

    def call(self, command, args=None):
        return self.main.call(f"window.__TL_IPC__.invoke({command!r}, {json.dumps(args or {})})", timeout=30)

    def read(self, name):
        path = os.path.join(self.folder, name)
        if not os.path.exists(path):
            return ""
        with open(path) as recorded:
            return recorded.read()

    def test_the_engine_answers_and_is_elevated_through_an_argument_list(self):
        cases = [
            ("tolvi_rd_info", {}, {"ok": True, "v": {"id": "42", "installed": True, "service": True}}),
            ("tolvi_rd_new_password", {}, {"ok": True, "v": None}),
            ("tolvi_rd_set_password", {"password": "two words"}, {"ok": False, "e": "bad password"}),
            ("tolvi_rd_set_password", {"password": "p4ss-w0rd"}, {"ok": True, "v": None}),
            ("tolvi_rd_start", {}, {"ok": True, "v": None}),
        ]
        for command, args, answer in cases:
            with self.subTest(command, **args):
                self.assertEqual(self.call(command, args), answer)
        self.assertEqual(self.read("engine-argv"), "--tolvi-info\n--tolvi-new-password\n")
        wait_for(lambda: "install" in self.read("pkexec-argv"), 10, "the elevated start")
        self.assertEqual(self.read("pkexec-argv"),
                         f"{self.engine}|--password|p4ss-w0rd|\n{self.engine}|--install-service|\n")

    def test_without_an_engine_only_the_info_answers(self):
        moved = self.engine + ".away"
        os.rename(self.engine, moved)
        try:
            self.assertEqual(self.call("tolvi_rd_info"), {"ok": True, "v": {"installed": False}})
            for command, args in [("tolvi_rd_start", {}), ("tolvi_rd_new_password", {}),
                                  ("tolvi_rd_set_password", {"password": "p4ss-w0rd"})]:
                with self.subTest(command):
                    self.assertEqual(self.call(command, args), {"ok": False, "e": "engine not installed"})
        finally:
            os.rename(moved, self.engine)



class SlowEngineTest(unittest.TestCase):
    """An engine and a pkexec that wait until the test lets them end, as a slow engine and a
    prompt nobody answers do."""

    @classmethod
    def setUpClass(cls):
        start_with_engine(
            cls, "tl-remote-slow-",
            lambda folder: 'while [ ! -e "%s/engine-go" ]; do sleep 0.1; done\necho \'{"service":true,"id":"9"}\'' % folder,
            lambda folder: ('echo start >> "{0}/pkexec-log"\nwhile [ ! -e "{0}/pkexec-go" ]; do sleep 0.1; done\n'
                            'echo end >> "{0}/pkexec-log"'.format(folder)))

    @classmethod
    def tearDownClass(cls):
        for go in ("engine-go", "pkexec-go"):
            open(os.path.join(cls.folder, go), "w").close()
        cls.shell.__exit__(None, None, None)
        shutil.rmtree(cls.folder, ignore_errors=True)

    def send(self, command, args, count):
        """Sends the calls without waiting; their answers gather in a page global named after the command."""
        self.main.evaluate(f"window.{command} = []; for (let i = 0; i < {count}; i++) "
                           f"window.__TL_IPC__.invoke({command!r}, {json.dumps(args)})"
                           f".then(v => window.{command}.push(v), e => window.{command}.push('refused: ' + e)); true")

    def answers(self, command, count):
        return self.shell.wait(lambda: (lambda got: got if len(got) >= count else None)(
            self.main.evaluate(f"window.{command}")), 120, f"{count} answers of {command}")

    def assert_other_pages_answer(self):
        # Loose bounds: the fault held these for 30 s and more.
        for command, args, answer in [
            ("tolvi_quarn_launch", {"path": "/nowhere/tolvi"}, {"ok": False, "e": "not installed"}),
            ("tolvi_quarn_installed", {}, None),
        ]:
            with self.subTest(command):
                started = time.monotonic()
                got = self.main.call(f"window.__TL_IPC__.invoke({command!r}, {json.dumps(args)})", timeout=30)
                self.assertLess(time.monotonic() - started, 2.0)
                if answer is None:
                    self.assertTrue(got["ok"], got)
                else:
                    self.assertEqual(got, answer)

    def pkexec_log(self):
        path = os.path.join(self.folder, "pkexec-log")
        if not os.path.exists(path):
            return ""
        with open(path) as log:
            return log.read()

    def test_waits_on_the_engine_and_the_prompt_hold_up_no_other_command(self):
        self.send("tolvi_rd_info", {}, 70)
        time.sleep(1)
        self.assert_other_pages_answer()
        open(os.path.join(self.folder, "engine-go"), "w").close()
        self.assertEqual(self.answers("tolvi_rd_info", 70), [{"id": "9", "installed": True, "service": True}] * 70)

        self.send("tolvi_rd_set_password", {"password": "p4ss-w0rd"}, 64)
        self.send("tolvi_rd_start", {}, 10)
        self.shell.wait(lambda: self.pkexec_log(), 30, "the first prompt")
        time.sleep(1)
        self.assert_other_pages_answer()
        # One prompt open; the others wait their turn.
        self.assertEqual(self.pkexec_log(), "start\n")
        open(os.path.join(self.folder, "pkexec-go"), "w").close()
        self.assertEqual(self.answers("tolvi_rd_set_password", 64), [None] * 64)
        self.assertEqual(self.answers("tolvi_rd_start", 10), [None] * 10)
        self.shell.wait(lambda: self.pkexec_log() == "start\nend\n" * 74, 60, "every prompt to end")


if __name__ == "__main__":
    unittest.main()

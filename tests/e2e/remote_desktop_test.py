"""The remote-desktop engine commands through the real program built for the Remote Desktop app."""

import json
import os
import shutil
import tempfile
import unittest

from shell_session import ShellSession, wait_for

PROGRAM = os.environ["TL_PROGRAM"]


def script(path, body):
    with open(path, "w") as program:
        program.write("#!/bin/sh\n" + body + "\n")
    os.chmod(path, 0o700)


class RemoteDesktopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # An engine under the program folder that prints a log line and its status and records its
        # flags, and a pkexec that records what it was asked to run elevated.
        cls.folder = tempfile.mkdtemp(prefix="tl-remote-")
        cls.engine = os.path.join(cls.folder, "programs", "TolviRemoteDesktop", "TolviRemoteDesktop.exe")
        os.makedirs(os.path.dirname(cls.engine))
        script(cls.engine, 'echo "$@" >> "%s/engine-argv"\necho log line\necho \'{"service":true,"id":"42"}\''
               % cls.folder)
        os.mkdir(os.path.join(cls.folder, "bin"))
        script(os.path.join(cls.folder, "bin", "pkexec"), 'printf "%%s|" "$@" >> "%s/pkexec-argv"; echo >> "%s/pkexec-argv"'
               % (cls.folder, cls.folder))
        env = {"ProgramFiles": os.path.join(cls.folder, "programs"),
               "PATH": os.path.join(cls.folder, "bin") + ":" + os.environ.get("PATH", "/usr/bin:/bin")}
        cls.shell = ShellSession(PROGRAM, env=env).__enter__()
        cls.main = cls.shell.page("tolvi://localhost/index.html")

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


if __name__ == "__main__":
    unittest.main()

"""The machine figure and process list commands of the real program, called from its own page."""

import os
import tempfile
import unittest

from shell_session import ShellSession

PROGRAM = os.environ["TL_PROGRAM"]


def invoke(command):
    return f"window.__TL_IPC__.invoke({command!r})"


class SysmonTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.shell = ShellSession(PROGRAM).__enter__()
        cls.main = cls.shell.page("tolvi://localhost/index.html")

    @classmethod
    def tearDownClass(cls):
        cls.shell.__exit__(None, None, None)

    def test_snapshot_has_every_figure(self):
        answer = self.main.call(invoke("sysmon_snapshot"))
        self.assertTrue(answer["ok"], answer)
        snapshot = answer["v"]
        self.assertEqual(sorted(snapshot), ["cpu", "disks", "load", "memory", "networks", "os", "processes", "temps"])
        self.assertEqual(snapshot["cpu"]["logical"], os.cpu_count())
        self.assertEqual(snapshot["os"]["name"], "Linux")
        self.assertGreater(snapshot["processes"], 0)

    def test_process_list_holds_the_program_itself(self):
        answer = self.main.call(invoke("sysmon_processes"))
        self.assertTrue(answer["ok"], answer)
        listing = answer["v"]
        self.assertEqual(listing["self"], self.shell.shell.pid)
        own = [record for record in listing["processes"] if record["pid"] == listing["self"]]
        self.assertEqual(len(own), 1)
        self.assertEqual(own[0]["exe"], os.path.realpath(PROGRAM))
        self.assertEqual(own[0]["ppid"], os.getpid())
        self.assertIn(os.path.basename(PROGRAM), own[0]["cmd"])


class WindowsNamesTest(unittest.TestCase):
    """Programs named like the Windows ones first on PATH, as under WSL: the program never runs them."""

    def test_windows_names_run_their_stand_ins(self):
        with tempfile.TemporaryDirectory() as tools:
            log = os.path.join(tools, "ran.log")
            for name in ("powershell", "cmd", "reg", "msiexec", "taskkill.exe", "explorer.exe"):
                with open(os.path.join(tools, name), "w") as script:
                    script.write(f"#!/bin/sh\necho {name} >> {log}\necho '[]'\n")
                os.chmod(os.path.join(tools, name), 0o700)
            env = {"PATH": tools + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")}
            with ShellSession(PROGRAM, env=env) as shell:
                main = shell.page("tolvi://localhost/index.html")
                for command in ("sysmon_services", "sysmon_startup", "sysmon_app_windows"):
                    answer = main.call(invoke(command))
                    self.assertTrue(answer["ok"], (command, answer))
                # The start-up windows read the installer language through reg.
                self.assertFalse(os.path.exists(log), open(log).read() if os.path.exists(log) else "")


if __name__ == "__main__":
    unittest.main()

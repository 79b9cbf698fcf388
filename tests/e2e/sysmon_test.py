"""The machine figure and process list commands of the real program, called from its own page."""

import json
import os
import shutil
import tempfile
import unittest

from shell_session import ShellSession

PROGRAM = os.environ["TL_PROGRAM"]

# The snapshot's keys, in the one list that the unit tests read too.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "snapshot_keys.json")) as keys:
    SNAPSHOT_KEYS = json.load(keys)


# Each state systemd gives a unit file, and the start kind the Services view shows for it.
START_KINDS = {
    "enabled": "auto", "enabled-runtime": "auto", "alias": "auto",
    "static": "manual", "indirect": "manual", "generated": "manual", "transient": "manual",
    "linked": "manual", "linked-runtime": "manual", "bad": "manual",
    "disabled": "disabled", "masked": "disabled", "masked-runtime": "disabled",
}

# A systemctl that lists one stopped service for each state.
SYSTEMCTL = """#!/bin/sh
case "$1" in
  list-units) echo '[]' ;;
  list-unit-files) cat "$(dirname "$0")/unit-files.json" ;;
  *) exit 1 ;;
esac
"""

# Rows of the list itself: a notice row (loading, could not be read) has a single cell.
SERVICE_ROWS = """[...document.querySelectorAll('#tServices tbody tr:not(.pad)')]
  .filter((row) => row.cells.length > 3)
  .map((row) => [row.cells[0].textContent, row.cells[3].textContent])"""


def invoke(command):
    return f"window.__TL_IPC__.invoke({command!r})"


def systemctl_stand_in():
    tools = tempfile.mkdtemp(prefix="tl-systemctl-")
    with open(os.path.join(tools, "unit-files.json"), "w") as files:
        json.dump([{"unit_file": f"s-{state}.service", "state": state, "preset": None} for state in START_KINDS], files)
    with open(os.path.join(tools, "systemctl"), "w") as script:
        script.write(SYSTEMCTL)
    os.chmod(os.path.join(tools, "systemctl"), 0o755)
    return tools


class SysmonTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tools = systemctl_stand_in()
        cls.shell = ShellSession(PROGRAM, env={"PATH": cls.tools + ":" + os.environ.get("PATH", "/usr/bin:/bin")})
        cls.shell.__enter__()
        cls.main = cls.shell.page("tolvi://localhost/index.html")

    @classmethod
    def tearDownClass(cls):
        cls.shell.__exit__(None, None, None)
        shutil.rmtree(cls.tools)

    def test_services_show_each_systemd_start_state_as_its_start_kind_in_every_language(self):
        self.main.evaluate("window.__sysmon.go('services')")
        self.shell.wait(lambda: len(self.main.evaluate(SERVICE_ROWS)) == len(START_KINDS), 30, "the services")
        for lang in ("fa", "en", "de"):
            with self.subTest(lang):
                self.main.evaluate(f"""(() => {{
                  window.__sysmon.go('settings');
                  const choice = document.getElementById('setLang');
                  choice.value = {lang!r};
                  choice.dispatchEvent(new Event('change'));
                  window.__sysmon.go('services');
                }})()""")
                words = self.main.evaluate(f"window.__sysmon.S[{lang!r}]")
                expected = {f"s-{state}": words[kind] for state, kind in START_KINDS.items()}
                self.assertEqual(dict(self.main.evaluate(SERVICE_ROWS)), expected)

    def test_snapshot_has_every_figure(self):
        answer = self.main.call(invoke("sysmon_snapshot"))
        self.assertTrue(answer["ok"], answer)
        snapshot = answer["v"]
        self.assertEqual(sorted(snapshot), SNAPSHOT_KEYS)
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
                # The lists are read through powershell's stand-in; none of the scripts ran.
                self.assertFalse(os.path.exists(log), open(log).read() if os.path.exists(log) else "")


if __name__ == "__main__":
    unittest.main()

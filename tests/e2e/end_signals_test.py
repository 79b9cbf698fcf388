"""SIGTERM, SIGINT and SIGHUP end the real program alike, at every moment: while its start-up waits on
a session bus that never answers, and while helpers that never end are running."""

import ctypes
import os
import signal
import socket
import tempfile
import unittest

from lifecycle_test import ROWS, SilentListener, live_descendants, reap_orphans, sampler_pid, slow_nvidia_smi
from shell_session import ShellSession, wait_for

PROGRAM = os.environ["TL_PROGRAM"]
PR_SET_CHILD_SUBREAPER = 36
SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)

# A systemctl that never answers, so the services list always waits for one.
HUNG_SYSTEMCTL = '#!/bin/sh\necho $$ >> "$HOME/systemctl.pids"\nexec sleep 120\n'


def hung_systemctl(folder):
    tool = os.path.join(folder, "systemctl")
    with open(tool, "w") as script:
        script.write(HUNG_SYSTEMCTL)
    os.chmod(tool, 0o755)


class EndSignalsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # What the program leaves running when it ends comes to this process, so it can be seen.
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1)

    def end_with(self, shell, sent):
        """Sends the signal to the program and answers its exit code and what it left running."""
        outside = set(live_descendants(os.getpid())) - {shell.shell.pid} - set(live_descendants(shell.shell.pid))
        shell.shell.send_signal(sent)
        code = shell.shell.wait(30)
        try:
            wait_for(lambda: not set(live_descendants(os.getpid())) - outside, 5, "the program's helpers to end")
        except TimeoutError:
            pass
        left = {pid: name for pid, name in live_descendants(os.getpid()).items() if pid not in outside}
        for pid in left:
            os.kill(pid, signal.SIGKILL)
        reap_orphans()
        return code, left

    def test_while_the_start_up_greets_a_mute_bus(self):
        for sent in SIGNALS:
            with self.subTest(signal.Signals(sent).name), tempfile.TemporaryDirectory() as folder:
                mute = SilentListener(socket.AF_UNIX, os.path.join(folder, "bus"))
                try:
                    env = {"DBUS_SESSION_BUS_ADDRESS": f"unix:path={folder}/bus"}
                    with ShellSession(PROGRAM, env=env, session_bus=False) as shell:
                        shell.wait(lambda: mute.held, 30, "the program to greet the bus")
                        code, left = self.end_with(shell, sent)
                        self.assertEqual(code, 0, shell.stderr()[-2000:])
                        self.assertEqual(left, {}, "left running")
                finally:
                    mute.close()

    def test_while_helpers_that_never_end_are_waited_for(self):
        for sent in SIGNALS:
            with self.subTest(signal.Signals(sent).name), tempfile.TemporaryDirectory() as tools:
                slow_nvidia_smi(tools)
                hung_systemctl(tools)
                env = {"PATH": tools + ":" + os.environ.get("PATH", "/usr/bin:/bin")}
                with ShellSession(PROGRAM, env=env) as shell:
                    main = shell.page("tolvi://localhost/index.html", timeout=60)
                    shell.wait(lambda: main.evaluate(ROWS) > 0, 30, "process rows")
                    main.evaluate("window.__TL_IPC__.invoke('sysmon_services'); true")
                    shell.wait(lambda: sampler_pid(shell.home), 30, "the GPU sampler's nvidia-smi")
                    shell.wait(lambda: os.path.exists(os.path.join(shell.home, "systemctl.pids")), 30,
                               "the services list's systemctl")
                    code, left = self.end_with(shell, sent)
                    self.assertEqual(code, 0, shell.stderr()[-2000:])
                    self.assertEqual(left, {}, "left running")


if __name__ == "__main__":
    unittest.main()

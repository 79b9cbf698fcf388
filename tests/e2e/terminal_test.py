"""Terminal sessions through the real program built for the Terminal app."""

import os
import time
import unittest

from shell_session import ShellSession, wait_for

PROGRAM = os.environ["TL_PROGRAM"]

# Collects this page's terminal events in window.__seen.
LISTEN = """(async () => {
    window.__seen = [];
    const keep = e => window.__seen.push({event: e.event, payload: e.payload});
    window.__data = await window.__TL_API__.event.listen('pty-data', keep);
    await window.__TL_API__.event.listen('pty-exit', keep);
    return true;
})()"""


def invoke(command, args):
    return f"window.__TL_IPC__.invoke({command!r}, {args})"


class TerminalTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.shell = ShellSession(PROGRAM, env={"SHELL": "/bin/sh"}).__enter__()
        cls.main = cls.shell.page("tolvi://localhost/index.html")
        assert cls.main.call(LISTEN) == {"ok": True, "v": True}

    @classmethod
    def tearDownClass(cls):
        cls.shell.__exit__(None, None, None)

    def call(self, command, args):
        answer = self.main.call(invoke(command, args))
        self.assertTrue(answer["ok"], answer)
        return answer["v"]

    def output(self, session):
        return "".join(e["payload"]["data"] for e in self.main.evaluate("window.__seen")
                       if e["event"] == "pty-data" and e["payload"]["id"] == session)

    def exits(self, session):
        return [e for e in self.main.evaluate("window.__seen")
                if e["event"] == "pty-exit" and e["payload"] == {"id": session}]

    def test_a_session_streams_to_the_listening_page_and_ends_once(self):
        shells = self.call("pty_shells", "{}")["shells"]
        self.assertIn({"id": "sh", "name": "shell-sh", "path": "/bin/sh"}, shells)

        spawned = self.call("pty_spawn", "{cols: 3, rows: 1}")
        self.assertEqual(spawned["shell"], "/bin/sh")
        session = spawned["id"]
        self.assertIsNone(self.call("pty_write", f"{{id: {session}, data: 'echo e2e-$((6*7)) $(stty size)\\n'}}"))
        wait_for(lambda: "e2e-42 2 10" in self.output(session), 20, "the shell's answer")
        self.assertIsNone(self.call("pty_resize", f"{{id: {session}, cols: 120, rows: 40}}"))
        self.assertIsNone(self.call("pty_write", f"{{id: {session}, data: 'echo size-$(stty size)\\n'}}"))
        wait_for(lambda: "size-40 120" in self.output(session), 20, "the new size")

        # Once it stopped listening for output, the page gets none, but still the end.
        self.main.call("window.__TL_API__.event.unlisten('pty-data', window.__data)")
        seen = len(self.main.evaluate("window.__seen"))
        self.assertIsNone(self.call("pty_write", f"{{id: {session}, data: 'echo quiet\\n'}}"))
        self.assertIsNone(self.call("pty_kill", f"{{id: {session}}}"))
        wait_for(lambda: self.exits(session), 20, "the session's end")
        self.assertEqual([e["event"] for e in self.main.evaluate("window.__seen")[seen:]], ["pty-exit"])
        self.assertEqual(self.main.call(invoke("pty_write", f"{{id: {session}, data: 'x'}}")),
                         {"ok": False, "e": "no such terminal"})

    def test_a_big_paste_into_a_program_that_reads_nothing_leaves_the_window_answering(self):
        session = self.call("pty_spawn", "{}")["id"]
        self.call("pty_write", f"{{id: {session}, data: \"stty raw -echo; echo re''ady; exec sleep 30\\n\"}}")
        wait_for(lambda: "ready" in self.output(session), 20, "the program that reads nothing")
        self.main.evaluate(f"window.__pasted = null; window.__TL_IPC__.invoke('pty_write', "
                           f"{{id: {session}, data: 'x'.repeat(1 << 20)}}).then(v => window.__pasted = {{ok: true, v}},"
                           f" e => window.__pasted = {{ok: false, e}}); true")
        started = time.monotonic()
        self.assertEqual(self.main.call("window.__TL_IPC__.invoke('plugin:app|version')"), {"ok": True, "v": "1.0.0"})
        self.assertLess(time.monotonic() - started, 3)
        self.assertEqual(wait_for(lambda: self.main.evaluate("window.__pasted"), 20, "the paste's answer"),
                         {"ok": False, "e": "Resource temporarily unavailable (os error 11)"})
        self.assertIsNone(self.call("pty_kill", f"{{id: {session}}}"))
        wait_for(lambda: self.exits(session), 20, "the session's end")


if __name__ == "__main__":
    unittest.main()

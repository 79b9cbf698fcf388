"""Terminal sessions through the real program built for the Terminal app."""

import os
import re
import time
import unittest

from shell_session import Page, ShellSession, wait_for

PROGRAM = os.environ["TL_PROGRAM"]

# Collects this page's terminal events in window.__seen.
LISTEN = """(async () => {
    window.__seen = [];
    window.__keep = e => window.__seen.push({event: e.event, payload: e.payload});
    window.__data = await window.__TL_API__.event.listen('pty-data', window.__keep);
    await window.__TL_API__.event.listen('pty-exit', window.__keep);
    return true;
})()"""


# Follows every session's output as it comes, keeping little of it: whether its lines count
# up from 1 without a gap (until a cut-off last one and "END"), when each "k" arrived, and
# whether any output came after the end; and its last few KiB.
FOLLOW = """(async () => {
    window.__follow = {};
    const follow = id => window.__follow[id] ??=
        {next: 1, rest: '', tail: false, end: false, bad: null, keys: [], exits: 0, late: false, recent: ''};
    await window.__TL_API__.event.listen('pty-exit', e => { follow(e.payload.id).exits += 1; });
    await window.__TL_API__.event.listen('pty-data', e => {
        const {id, data} = e.payload;
        const at = performance.now();
        const s = follow(id);
        s.late ||= s.exits > 0;
        s.recent = (s.recent + data).slice(-4096);
        for (let i = data.indexOf('k'); i >= 0; i = data.indexOf('k', i + 1)) {
            s.keys.push(at);
        }
        const text = s.rest + data;
        let from = 0;
        for (let cut = text.indexOf('\\r\\n'); cut >= 0; cut = text.indexOf('\\r\\n', from)) {
            const line = text.substring(from, cut);
            from = cut + 2;
            if (s.bad !== null || s.end) {
                continue;
            }
            // The last number may be cut anywhere, also just before its line break.
            const expected = String(s.next);
            if (line === 'END') {
                s.end = true;
            } else if (!s.tail && line === expected) {
                s.next += 1;
            } else if (!s.tail && expected.startsWith(line)) {
                s.tail = true;
            } else {
                s.bad = `${line} where ${expected} was due`;
            }
        }
        s.rest = text.substring(from);
    });
    return true;
})()"""

# Types a "k" into the session every 100 ms and keeps when each was sent.
TYPE_KEYS = """(() => {
    window.__sent = [];
    window.__typing = setInterval(() => {
        window.__sent.push(performance.now());
        window.__TL_IPC__.invoke('pty_write', {id: %d, data: 'k'});
    }, 100);
    return true;
})()"""

# Keeps what a second window is told: how many output events, the last of each session's text, and which
# sessions ended.
SECOND_LISTEN = """(async () => {
    window.__got = {data: 0, text: {}, exits: []};
    await window.__TL_API__.event.listen('pty-data', e => {
        const {id, data} = e.payload;
        window.__got.data += 1;
        window.__got.text[id] = ((window.__got.text[id] ?? '') + data).slice(-4096);
    });
    await window.__TL_API__.event.listen('pty-exit', e => { window.__got.exits.push(e.payload.id); });
    return true;
})()"""

# Keeps the page's thread busy, as a hung page script does; answers at once.
BUSY = "setTimeout(() => { const end = performance.now() + %d; while (performance.now() < end) {} }, 0); true"

FLOOD_SECONDS = 5
BUSY_SECONDS = 10
# A keystroke's echo as the page sees it, measured from the page's own write: the usual one and
# the slowest, both generous for a sanitizer build on a loaded machine (a page that waits behind a
# flood sees echoes of seconds).
ECHO_MEDIAN_BOUND_MS = 100
ECHO_BOUND_MS = 1000


def invoke(command, args):
    return f"window.__TL_IPC__.invoke({command!r}, {args})"


def descendants(root):
    """The ids of the process's descendants, from the parent links in /proc."""
    children = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, queue = [], [root]
    while queue:
        pid = queue.pop()
        found.extend(children.get(pid, []))
        queue.extend(children.get(pid, []))
    return found


def named(pids, prefix):
    """The processes among pids whose name starts with the prefix."""
    found = []
    for pid in pids:
        try:
            with open(f"/proc/{pid}/comm") as comm:
                if comm.read().startswith(prefix):
                    found.append(pid)
        except OSError:
            pass
    return found


def resident_mib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            return int(re.search(r"^VmRSS:\s+(\d+) kB", status.read(), re.M).group(1)) / 1024
    except (OSError, AttributeError):
        return 0


def flood_script(shell, seconds):
    """A shell script that prints numbered lines for that long, then "END"."""
    path = os.path.join(shell.home, f"flood-{seconds}.sh")
    with open(path, "w") as script:
        script.write(f"#!/bin/sh\ntimeout {seconds} seq 1 1000000000; printf '\\nEND\\n'\n")
    os.chmod(path, 0o755)
    return path


def second_window(shell, main, label):
    """Another window that may call the terminal commands, on a local page of its own, and its socket."""
    before = set(shell.targets().values())
    opened = main.call(invoke("tolvi_open_window", f"{{url: 'https://panel.tolvi.test/app/x', label: {label!r}}}"))
    assert opened == {"ok": True, "v": None}, opened
    # The panel does not resolve here; the window then shows its own page.
    path = shell.wait(lambda: next(iter(set(shell.targets().values()) - before), None), 30, "the window " + label)
    window = Page(shell.port, path)
    shell.pages.append(window)
    window.evaluate("location.href = 'tolvi://localhost/splash.html'; true")
    shell.wait(lambda: shows(window, "tolvi://localhost/splash.html"), 30, "the page of " + label)
    return window, path


def shows(page, url):
    """Whether the page has loaded this address by now."""
    try:
        return page.evaluate("location.href + ' ' + document.readyState") == url + " complete"
    except (RuntimeError, TimeoutError, OSError):
        return False


def close_window(shell, page, path):
    # The page goes with its window, so the answer may never arrive.
    try:
        page.evaluate(invoke("tolvi_window_ctl", "{op: 'close'}") + "; true")
    except (ConnectionError, RuntimeError, TimeoutError):
        pass
    shell.wait(lambda: path not in shell.targets().values(), 20, "the window to close")


def main_thread_seconds(pid):
    """CPU seconds the process's main thread, which builds every event for the pages, has used."""
    with open(f"/proc/{pid}/task/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main_thread_load(pid, seconds=2):
    """The main thread's CPU seconds per second over a while."""
    before = main_thread_seconds(pid)
    time.sleep(seconds)
    return (main_thread_seconds(pid) - before) / seconds


class TerminalTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Without a session bus the program starts one of its own, which must not reach the shells.
        cls.shell = ShellSession(PROGRAM, env={"SHELL": "/bin/sh"}, session_bus=False).__enter__()
        cls.main = cls.shell.page("tolvi://localhost/index.html")
        assert cls.main.call(LISTEN) == {"ok": True, "v": True}
        assert cls.main.call(FOLLOW) == {"ok": True, "v": True}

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

    def test_shells_get_the_environment_the_program_was_started_with(self):
        self.assertTrue(named(descendants(self.shell.shell.pid), "dbus-daemon"), "the program's own bus")
        session = self.call("pty_spawn", "{}")["id"]
        self.call("pty_write", f"{{id: {session}, data: 'echo env-${{WEBKIT_DISABLE_DMABUF_RENDERER-no}}-"
                               f"${{WEBKIT_DISABLE_COMPOSITING_MODE-no}}-${{DBUS_SESSION_BUS_ADDRESS-no}}-$TERM\\n'}}")
        recent = wait_for(lambda: re.search(r"env-\S*-xterm-256color",
                                            self.main.evaluate(f"window.__follow[{session}]?.recent") or ""),
                          20, "the shell's environment")
        self.assertEqual(recent.group(0), "env-no-no-no-xterm-256color")
        self.assertIsNone(self.call("pty_kill", f"{{id: {session}}}"))

    def recent(self, session):
        return self.main.evaluate(f"window.__follow[{session}]?.recent") or ""

    def test_a_window_that_stops_running_its_events_holds_up_only_itself(self):
        second, second_path = second_window(self.shell, self.main, "private-w2")
        self.assertEqual(second.call(SECOND_LISTEN), {"ok": True, "v": True})
        typing = self.call("pty_spawn", "{}")["id"]
        flood = self.call("pty_spawn", f"{{shell: {flood_script(self.shell, BUSY_SECONDS + 5)!r}}}")["id"]
        self.main.evaluate(TYPE_KEYS % typing)
        wait_for(lambda: second.evaluate("window.__got.data") > 10, 20, "the second window's output")

        busy_from = self.main.evaluate("performance.now()")
        second.evaluate(BUSY % (BUSY_SECONDS * 1000))
        started = time.monotonic()
        lines_before = self.main.evaluate(f"window.__follow[{flood}].next")
        # Meanwhile a new session starts, answers and ends in the main window.
        late = self.call("pty_spawn", "{}")["id"]
        self.call("pty_write", f"{{id: {late}, data: 'echo late-$((2+3))\\n'}}")
        wait_for(lambda: "late-5" in self.recent(late), BUSY_SECONDS, "a new session's output")
        self.assertIsNone(self.call("pty_kill", f"{{id: {late}}}"))
        wait_for(lambda: self.main.evaluate(f"window.__follow[{late}].exits"), BUSY_SECONDS, "the new session's end")
        time.sleep(max(0.0, BUSY_SECONDS - 1 - (time.monotonic() - started)))
        lines_late = self.main.evaluate(f"window.__follow[{flood}].next")
        self.assertLess(time.monotonic() - started, BUSY_SECONDS, "all of that within the busy spell")
        self.assertGreater(lines_late - lines_before, 10000, "the flood goes on in the main window")

        # The second window runs again.
        self.assertTrue(second.evaluate("true", timeout=30), "the second window after its busy spell")
        self.main.evaluate("clearInterval(window.__typing)")
        time.sleep(0.5)
        sent = self.main.evaluate("window.__sent")
        arrived = self.main.evaluate(f"window.__follow[{typing}].keys")
        self.assertEqual(len(arrived), len(sent))
        latencies = [got - typed for typed, got in zip(sent, arrived)
                     if busy_from <= typed <= busy_from + BUSY_SECONDS * 1000]
        print(f"\nbeside a window busy for {BUSY_SECONDS} s: echo of {len(latencies)} keys: median "
              f"{sorted(latencies)[len(latencies) // 2]:.1f} ms, worst {max(latencies):.1f} ms; "
              f"{lines_late - lines_before} lines of the flood meanwhile")
        self.assertGreater(len(latencies), BUSY_SECONDS * 5)
        self.assertLess(sorted(latencies)[len(latencies) // 2], ECHO_MEDIAN_BOUND_MS)
        self.assertLess(max(latencies), ECHO_BOUND_MS)

        # It was told of the end it missed, and once caught up it gets the output again, as the main window does.
        self.assertIn(late, second.evaluate("window.__got.exits"))
        after = self.call("pty_spawn", "{}")["id"]
        self.call("pty_write", f"{{id: {after}, data: 'echo after-$((3+4))\\n'}}")
        wait_for(lambda: "after-7" in (second.evaluate(f"window.__got.text[{after}]") or ""), 20, "output in the second window")
        wait_for(lambda: "after-7" in self.recent(after), 20, "output in the main window")
        wait_for(lambda: self.main.evaluate(f"window.__follow[{flood}].exits"), 60, "the flood's end")
        followed = self.main.evaluate(f"window.__follow[{flood}]")
        self.assertIsNone(followed["bad"])
        self.assertTrue(followed["end"])
        for session in (typing, flood, after):
            self.assertIsNone(self.call("pty_kill", f"{{id: {session}}}"))
        close_window(self.shell, second, second_path)

    def test_a_flood_keeps_echoes_prompt_memory_bounded_and_arrives_whole(self):
        script = flood_script(self.shell, FLOOD_SECONDS)
        # The page keeps no copy of the flood, so what it holds says what the flood costs.
        self.main.call("window.__TL_API__.event.unlisten('pty-data', window.__data)")
        self.addCleanup(self.main.call, "window.__TL_API__.event.listen('pty-data', window.__keep)"
                                        ".then(id => window.__data = id)")
        typing = self.call("pty_spawn", "{}")["id"]
        flood = self.call("pty_spawn", f"{{shell: {script!r}}}")["id"]
        self.main.evaluate(TYPE_KEYS % typing)
        web_processes = named(descendants(self.shell.shell.pid), "WebKitWebProces")
        self.assertTrue(web_processes)
        before = sum(resident_mib(pid) for pid in web_processes)
        peak = 0
        deadline = time.monotonic() + FLOOD_SECONDS + 60
        while not self.main.evaluate(f"window.__follow[{flood}]?.exits"):
            self.assertLess(time.monotonic(), deadline, "the flood's end")
            peak = max(peak, sum(resident_mib(pid) for pid in web_processes))
            time.sleep(0.25)
        self.main.evaluate("clearInterval(window.__typing)")
        time.sleep(0.5)

        followed = self.main.evaluate(f"window.__follow[{flood}]")
        self.assertIsNone(followed["bad"])
        self.assertTrue(followed["end"], followed["rest"][-200:])
        self.assertGreater(followed["next"], 100000, "a flood worth the name")
        self.assertEqual(followed["exits"], 1)
        self.assertFalse(followed["late"])

        sent = self.main.evaluate("window.__sent")
        arrived = self.main.evaluate(f"window.__follow[{typing}].keys")
        self.assertEqual(len(arrived), len(sent))
        latencies = [got - typed for typed, got in zip(sent, arrived)]
        print(f"\nflood: {followed['next'] - 1} lines; echo of {len(latencies)} keys: median "
              f"{sorted(latencies)[len(latencies) // 2]:.1f} ms, worst {max(latencies):.1f} ms; "
              f"web processes {before:.0f} MiB before, at most {peak:.0f} MiB")
        self.assertLess(sorted(latencies)[len(latencies) // 2], ECHO_MEDIAN_BOUND_MS)
        self.assertLess(max(latencies), ECHO_BOUND_MS)
        self.assertLess(peak - before, 150)
        self.assertIsNone(self.call("pty_kill", f"{{id: {typing}}}"))
        self.assertIsNone(self.call("pty_kill", f"{{id: {flood}}}"))


class GoneDocumentTest(unittest.TestCase):
    """Nothing is built any more for the listeners of a document that went."""

    def test_a_reloaded_or_left_page_has_nothing_built_for_it(self):
        with ShellSession(PROGRAM, env={"SHELL": "/bin/sh"}, session_bus=False) as shell:
            main = shell.page("tolvi://localhost/index.html")
            flood = main.call(invoke("pty_spawn", f"{{shell: {flood_script(shell, 120)!r}}}"))["v"]["id"]
            rows = [
                ("private-reload", "location.reload()", "tolvi://localhost/splash.html"),
                ("private-leave", "location.href = 'tolvi://localhost/index.html'", "tolvi://localhost/index.html"),
            ]
            for label, going, then in rows:
                with self.subTest(going):
                    page, path = second_window(shell, main, label)
                    self.assertEqual(page.call(SECOND_LISTEN), {"ok": True, "v": True})
                    wait_for(lambda: page.evaluate("window.__got.data") > 10, 20, "the page's output")
                    listening = main_thread_load(shell.shell.pid)
                    page.evaluate(going + "; true")
                    shell.wait(lambda: shows(page, then) and page.evaluate("typeof window.__got") == "undefined", 30,
                               "the page's new document")
                    # Loading the new document costs the window thread a moment of its own.
                    time.sleep(1)
                    gone = main_thread_load(shell.shell.pid)
                    print(f"\n{going}: the window thread built events for {listening:.3f} s/s while the page "
                          f"listened, {gone:.3f} s/s once its document went")
                    self.assertLess(gone, listening / 4)
                    close_window(shell, page, path)
            self.assertEqual(main.call(invoke("pty_kill", f"{{id: {flood}}}")), {"ok": True, "v": None})


if __name__ == "__main__":
    unittest.main()

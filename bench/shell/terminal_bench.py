"""Terminal output throughput and keystroke echo of the real program built for the Terminal app,
each beside a plain pty reader measured in the same run, so the report is a ratio.

    python3 terminal_bench.py <bench_terminal_program> [<another build of it> ...]

Throughput: a program prints FLOOD_BYTES on a terminal, in short lines and in long writes; the program's figure runs from the page's
pty_spawn until its "pty-exit" has reached the listening page, the plain reader's from its fork until
it has read the end. Echo: one typed key until its echo is seen, by the page through pty_write and
"pty-data", by the plain reader on the terminal itself (the kernel's echo alone); for the program
also while another session floods the page with short lines. The page shows the latest output
on a screen of 80 by 50 characters, as a terminal page would.

The plain reader and the program take turns, round by round, each flood of the program right beside
one of the plain reader (first one, then the other), so that both meet the machine in the same state;
each round's ratio is taken within its pair, and the report gives their median. Several builds of the
program (before and after a change, say) take their turns in the same rounds.
"""

import os
import pty
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from shell_session import ShellSession  # noqa: E402

MAIN_PAGE = "tolvi://localhost/index.html"
FLOOD_BYTES = 20_000_000
RUNS = 5
ECHOES = 200
# Short lines, which the terminal hands on in small reads, and long writes without a line break.
FLOODS = {"lines (yes)": f"yes | head -c {FLOOD_BYTES}", "blocks (tr)": f"head -c {FLOOD_BYTES} /dev/zero | tr '\\0' y"}
PRESSING = "lines (yes)"

# Counts each session's bytes and keys as they arrive and when its end came, and shows the
# latest output on a screen, as a terminal page does; nothing more of the output is kept.
FOLLOW = """(async () => {
    const SCREEN = 80 * 50;
    window.__bench = {};
    const screen = document.body.appendChild(document.createElement('pre'));
    let shown = '';
    const follow = id => window.__bench[id] ??= {bytes: 0, keys: 0, ended: null, wake: null};
    await window.__TL_API__.event.listen('pty-exit', e => { follow(e.payload.id).ended = performance.now(); });
    await window.__TL_API__.event.listen('pty-data', e => {
        const s = follow(e.payload.id);
        const data = e.payload.data;
        s.bytes += data.length;
        shown = (shown + data).slice(-SCREEN);
        screen.textContent = shown;
        for (let i = data.indexOf('k'); i >= 0; i = data.indexOf('k', i + 1)) {
            s.keys += 1;
        }
        if (s.wake) {
            s.wake();
        }
    });
    return true;
})()"""

FLOOD = """(async () => {
    const started = performance.now();
    const id = (await window.__TL_IPC__.invoke('pty_spawn', {shell: %r})).id;
    const s = window.__bench[id] ??= {bytes: 0, keys: 0, ended: null, wake: null};
    while (s.ended === null) {
        await new Promise(resolve => setTimeout(resolve, 5));
    }
    return {bytes: s.bytes, seconds: (s.ended - started) / 1000};
})()"""

# Milliseconds from each typed key to its echo at the page, one key after another.
ECHO = """(async () => {
    const id = %d;
    const s = window.__bench[id] ??= {bytes: 0, keys: 0, ended: null, wake: null};
    const times = [];
    for (let i = 0; i < %d; i++) {
        const seen = s.keys;
        const started = performance.now();
        const echoed = new Promise(resolve => { s.wake = () => { if (s.keys > seen) resolve(); }; });
        await window.__TL_IPC__.invoke('pty_write', {id, data: 'k'});
        await echoed;
        times.push(performance.now() - started);
        await new Promise(resolve => setTimeout(resolve, 5));
    }
    s.wake = null;
    return times;
})()"""


def settle(page, expression, timeout=600):
    """The value of a promise in the page, awaited by the inspector itself."""
    promise = page.send("Runtime.evaluate", {"expression": expression})["result"]["objectId"]
    result = page.send("Runtime.awaitPromise", {"promiseObjectId": promise, "returnByValue": True}, timeout=timeout)
    if result.get("wasThrown"):
        raise RuntimeError("the page threw: " + str(result["result"]))
    return result["result"]["value"]


def plain_flood(script):
    """Bytes and seconds of the script's output read straight from its terminal."""
    started = time.monotonic()
    pid, master = pty.fork()
    if pid == 0:
        os.execv(script, [script])
    total = 0
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        total += len(chunk)
    seconds = time.monotonic() - started
    os.close(master)
    os.waitpid(pid, 0)
    return total, seconds


def plain_echo(count):
    """Milliseconds from each key written to a terminal until its echo is read back."""
    pid, master = pty.fork()
    if pid == 0:
        os.execv("/bin/sleep", ["sleep", "600"])
    times = []
    try:
        for _ in range(count):
            started = time.monotonic()
            os.write(master, b"k")
            while b"k" not in os.read(master, 4096):
                pass
            times.append((time.monotonic() - started) * 1e3)
            time.sleep(0.005)
    finally:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
        os.close(master)
    return times


class Program:
    """One build of the program, its page following every session, and its figures beside the
    plain reader's, each measured right next to it."""

    def __init__(self, path):
        self.path = path
        self.session = ShellSession(path).__enter__()
        self.page = self.session.page(MAIN_PAGE, timeout=60)
        assert settle(self.page, FOLLOW) is True
        self.typing = settle(self.page, "window.__TL_IPC__.invoke('pty_spawn', {shell: '/bin/sh'}).then(v => v.id)")
        self.floods = {}
        self.echo = []
        self.echo_flood = []

    def flood(self, name, script, plain_first):
        """The program's and the plain reader's figure of one flood, (plain, ours), in that order or the other."""
        runs = [lambda: plain_flood(script), lambda: tuple(settle(self.page, FLOOD % script).values())]
        if not plain_first:
            runs.reverse()
        got = [run() for run in runs]
        self.floods.setdefault(name, []).append(tuple(got) if plain_first else tuple(reversed(got)))

    def echoes(self, count, beside):
        self.echo.append((plain_echo(count), settle(self.page, ECHO % (self.typing, count))))
        # The same keys while another session floods the page in many small reads.
        self.page.evaluate(f"window.__bench_flood = null; ({FLOOD % beside}).then(v => window.__bench_flood = v); true")
        time.sleep(0.5)
        self.echo_flood.append(settle(self.page, ECHO % (self.typing, count // 4)))
        self.session.wait(lambda: self.page.evaluate("window.__bench_flood"), 600, "the flood's end")

    def close(self):
        self.session.__exit__(None, None, None)


def measure(paths, scripts):
    programs = []
    try:
        for path in paths:
            programs.append(Program(path))
        time.sleep(1)
        for round_number in range(RUNS):
            for name, script in scripts.items():
                for program in programs:
                    program.flood(name, script, plain_first=round_number % 2 == 0)
            for program in programs:
                program.echoes(ECHOES // RUNS, beside=scripts[PRESSING])
    finally:
        for program in programs:
            program.close()
    return programs


def print_report(programs):
    def rate(run):
        total, seconds = run
        return total / seconds / 1e6

    print(f"\nTerminal beside a plain pty reader ({RUNS} rounds, the plain reader right beside the program in each;"
          f" {FLOOD_BYTES / 1e6:.0f} MB; medians, and the median of the rounds' ratios)")
    for program in programs:
        print(f"  {program.path}")
        for name, pairs in program.floods.items():
            plain = [rate(p) for p, _ in pairs]
            ours = [rate(o) for _, o in pairs]
            ratios = [o / p for o, p in zip(ours, plain)]
            print(f"    throughput of {name:11} (MB/s) ours {statistics.median(ours):8.1f}  "
                  f"plain {statistics.median(plain):8.1f}  {statistics.median(ratios):6.2f}x  "
                  f"(rounds {' '.join(f'{r:.2f}' for r in ratios)})")
        kernel = [statistics.median(plain) for plain, _ in program.echo]
        for name, batches in (("echo, idle", [ours for _, ours in program.echo]),
                              ("echo, beside a lines flood", program.echo_flood)):
            ours = [statistics.median(times) for times in batches]
            ratio = statistics.median(o / k for o, k in zip(ours, kernel))
            worst = max(max(times) for times in batches)
            print(f"    {name:27} (ms) ours {statistics.median(ours):8.2f}  kernel {statistics.median(kernel):7.3f}  "
                  f"{ratio:6.1f}x  (worst {worst:.1f} ms)")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as folder:
        scripts = {}
        for index, (name, command) in enumerate(FLOODS.items()):
            scripts[name] = os.path.join(folder, f"flood{index}.sh")
            with open(scripts[name], "w") as text:
                text.write("#!/bin/sh\n" + command + "\n")
            os.chmod(scripts[name], 0o755)
        print_report(measure([os.path.abspath(path) for path in sys.argv[1:]], scripts))


if __name__ == "__main__":
    main()

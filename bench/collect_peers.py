"""CPU per process per refresh of the whole sysmon_processes answer (the table's refresh and
the answer built from it, as the page gets it) at a steady refresh, beside the whole programs
btop (headless under a pseudo terminal, with a temporary config at the same update_ms) and top
over the same process table, at about 300 and about 3000 processes; beside it, the refresh of
the table alone, the share of processes whose I/O counters were kept without a read, and the
wall time of the whole answer. Runs are interleaved, and each figure is the median of its
rounds. It only reports.

    python3 collect_peers.py <bench_collect>
"""

import fcntl
import os
import pty
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "shell"))
from shell_bench import end_children, start_children  # noqa: E402

INTERVAL_MS = 1000
SECONDS = 8
ROUNDS = 3
TARGETS = (300, 3000)
TICKS = os.sysconf("SC_CLK_TCK")


def process_count():
    return sum(1 for name in os.listdir("/proc") if name.isdigit())


def cpu_ticks(pid):
    """User plus system ticks of the process and its reaped children."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return sum(int(fields[i]) for i in (11, 12, 13, 14))


def ours(program, *mode):
    """(CPU us per process per refresh, share of I/O reads kept, wall ms per refresh)."""
    refreshes = SECONDS * 1000 // INTERVAL_MS
    out = subprocess.run([program, str(INTERVAL_MS), str(refreshes), *mode], capture_output=True, text=True,
                         check=True)
    micros, processes, carried, wall_ms = (float(v) for v in out.stdout.split())
    return micros / processes, carried, wall_ms


class BtopPeer:
    """btop headless under a pseudo terminal, with a temporary config at the given update_ms."""

    def __init__(self, update_ms):
        self.update_ms = update_ms
        self.child = None

    def __enter__(self):
        if not shutil.which("btop"):
            return self
        self.home = tempfile.mkdtemp(prefix="bench-btop-")
        os.makedirs(os.path.join(self.home, "btop"))
        with open(os.path.join(self.home, "btop", "btop.conf"), "w") as conf:
            conf.write(f"update_ms = {self.update_ms}\nshown_boxes = \"cpu mem net proc\"\ncheck_temp = False\n")
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 200, 0, 0))
        env = dict(os.environ, XDG_CONFIG_HOME=self.home, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.child = subprocess.Popen(["btop", "--utf-force"], stdin=slave, stdout=slave, stderr=slave, env=env,
                                      start_new_session=True)
        os.close(slave)
        # The screen is read and dropped, so btop never waits on a full terminal.
        self.reader = threading.Thread(target=self._drain, daemon=True)
        self.reader.start()
        time.sleep(3)
        return self

    def _drain(self):
        while True:
            try:
                if not os.read(self.master, 65536):
                    return
            except OSError:
                return

    def cpu(self):
        """CPU seconds so far; 0 without btop."""
        return cpu_ticks(self.child.pid) / TICKS if self.child else 0.0

    def __exit__(self, *exc):
        if self.child:
            self.child.kill()
            self.child.wait()
            os.close(self.master)
            shutil.rmtree(self.home, ignore_errors=True)
        return False


def btop():
    """btop's CPU per refresh per process, refreshes counted from its interval after a warm-up."""
    if not shutil.which("btop"):
        return None
    with BtopPeer(INTERVAL_MS) as peer:
        before, started = peer.cpu(), time.monotonic()
        time.sleep(SECONDS)
        after, ended = peer.cpu(), time.monotonic()
    refreshes = (ended - started) * 1000 / INTERVAL_MS
    return (after - before) * 1e6 / refreshes / process_count()


def top():
    refreshes = SECONDS * 1000 // INTERVAL_MS
    start = os.times()
    subprocess.run(["top", "-b", "-d", str(INTERVAL_MS / 1000), "-n", str(refreshes + 1), "-w", "512"],
                   stdout=subprocess.DEVNULL, check=True)
    end = os.times()
    cpu = (end.children_user - start.children_user) + (end.children_system - start.children_system)
    # The first screen is a full first reading, the rest are refreshes.
    return cpu * 1e6 / (refreshes + 1) / process_count()


def syscalls_per_process(argv, seconds):
    """System calls per process per refresh, counted by strace over a short run."""
    if not shutil.which("strace"):
        return None
    with tempfile.NamedTemporaryFile(suffix=".txt") as out:
        child = subprocess.Popen(["strace", "-f", "-c", "-o", out.name] + argv, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            child.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            child.terminate()
            child.wait()
        lines = open(out.name).read().splitlines()
    total = next((line.split() for line in lines if line.strip().endswith("total")), None)
    return int(total[3]) if total else None


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    print(f"CPU per process per refresh of the whole answer at a steady {INTERVAL_MS} ms refresh, "
          f"against whole programs (us; median of {ROUNDS} interleaved rounds of {SECONDS} s)")
    for target in TARGETS:
        children = start_children(max(0, target - process_count()))
        try:
            figures = {"answer": [], "table": [], "btop": [], "top": [], "carried": [], "answer_ms": []}
            for _ in range(ROUNDS):
                micros, carried, _ = ours(program)
                figures["table"].append(micros)
                figures["carried"].append(carried)
                micros, _, wall_ms = ours(program, "answer")
                figures["answer"].append(micros)
                figures["answer_ms"].append(wall_ms)
                b = btop()
                if b is not None:
                    figures["btop"].append(b)
                figures["top"].append(top())
            count = process_count()
            med = {k: statistics.median(v) for k, v in figures.items() if v}
            line = f"  {count:5} processes  ours {med['answer']:6.2f}"
            for peer in ("btop", "top"):
                if peer in med:
                    line += f"  {peer} {med[peer]:6.2f} (ours/{peer} {med['answer'] / med[peer]:.2f})"
            print(line)
            print(f"    the table's refresh alone {med['table']:.2f} us (the answer adds "
                  f"{(med['answer'] / med['table'] - 1) * 100:.0f} %); whole answer {med['answer_ms']:.2f} ms wall "
                  f"per refresh; I/O counters kept without a read: {med['carried'] * 100:.1f} % of processes")
            refreshes = 20
            calls = syscalls_per_process([program, "50", str(refreshes)], 60)
            if calls is not None:
                print(f"    system calls per process per refresh: ours {calls / (refreshes + 2) / count:.2f}")
        finally:
            end_children(children)


if __name__ == "__main__":
    main()

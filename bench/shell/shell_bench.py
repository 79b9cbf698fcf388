"""Start-up time and bridge round trip of the real program, each beside a bare WebKitGTK window
measured in the same run, so the report is a ratio. Memory after a minute at idle is measured
by monitor_bench.py.

    python3 shell_bench.py <tolvi-system-monitor> <bench_bare_webview>
"""

import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from shell_session import ShellSession  # noqa: E402

MAIN_PAGE = "tolvi://localhost/index.html"
BARE_PAGE = "http://localhost/bare.html"
BARE_CLASS = "tl-bench-bare-webview"
SPLASH_SIZE = (640, 400)
STARTS = 3
SMALL_CALLS = 4000
SMALL_BATCH = 20
LARGE_CALLS = 40
WARM_UP_CALLS = 10
CHILDREN = 3000
# Both programs get the web view settings the shell sets for itself.
WEBVIEW_ENV = {"WEBKIT_DISABLE_DMABUF_RENDERER": "1", "WEBKIT_DISABLE_COMPOSITING_MODE": "1"}


def poll(predicate, timeout, what):
    """Polls without sleeping, so the time it answers is as close to the event as the X clients allow."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return time.monotonic()
    raise TimeoutError("timed out waiting for " + what)


def descendants(root):
    """The process and all its descendants, from the parent links in /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    parent = int(stat.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(parent, []).append(int(entry))
    found, queue = [], [root]
    while queue:
        pid = queue.pop()
        found.append(pid)
        queue.extend(children.get(pid, []))
    return found


def pss_by_process(root):
    """[(name, PSS in KiB)] of the process tree; processes whose figures cannot be read are left out."""
    figures = []
    for pid in descendants(root):
        try:
            with open(f"/proc/{pid}/comm") as comm:
                name = comm.read().strip()
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                pss = int(re.search(r"^Pss:\s+(\d+) kB", rollup.read(), re.M).group(1))
        except (OSError, AttributeError):
            continue
        figures.append((name, pss))
    return figures


def round_trip(page, invoke, command, calls, batch=1):
    """Median, p95 and mean in milliseconds of one call after another, timed inside the page.
    The page's clock ticks in whole milliseconds, so short calls are timed in batches and each
    batch counts as its mean."""
    script = f"""(async () => {{
        for (let i = 0; i < {WARM_UP_CALLS}; i++) await {invoke}({command!r});
        const times = [];
        for (let i = 0; i < {calls // batch}; i++) {{
            const start = performance.now();
            for (let j = 0; j < {batch}; j++) await {invoke}({command!r});
            times.push((performance.now() - start) / {batch});
        }}
        const mean = times.reduce((a, b) => a + b, 0) / times.length;
        times.sort((a, b) => a - b);
        return {{median: times[Math.floor(times.length / 2)], p95: times[Math.floor(times.length * 0.95)], mean}};
    }})()"""
    # The page's promise is awaited by the inspector itself, so no polling runs beside the calls.
    promise = page.send("Runtime.evaluate", {"expression": script})["result"]["objectId"]
    result = page.send("Runtime.awaitPromise", {"promiseObjectId": promise, "returnByValue": True}, timeout=600)
    if result.get("wasThrown"):
        raise RuntimeError("the timing loop threw: " + str(result["result"]))
    return result["result"]["value"]


def start_times(program, is_first, is_shown, args=()):
    """Seconds from the process start to its first window mapped and to its page shown, per start;
    the last session is left open and answered with them."""
    firsts, shown = [], []
    for run in range(STARTS):
        session = ShellSession(program, args=args, env=WEBVIEW_ENV).__enter__()
        try:
            firsts.append(poll(lambda: is_first(session), 60, "the first window") - session.started)
            shown.append(poll(lambda: is_shown(session), 60, "the page shown") - session.started)
        except BaseException:
            session.__exit__(None, None, None)
            raise
        if run + 1 < STARTS:
            session.__exit__(None, None, None)
    return session, firsts, shown


def shell_main_shown(session):
    return any(size != SPLASH_SIZE for size in session.visible_windows().values())


def bare_loaded(session):
    return "page loaded" in session.stderr()


def start_children(count):
    argv = ["sleep", "900"] + ["0"] * 24
    return [subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(count)]


def end_children(children):
    for child in children:
        child.kill()
    for child in children:
        child.wait()


def hide_page(session, page):
    """Minimises the main window: its page stops its own refreshes while hidden, so the bridge is
    timed without them."""
    for window, size in session.visible_windows().items():
        if size != SPLASH_SIZE:
            session.x(["xdotool", "windowminimize", window])
    session.wait(lambda: page.evaluate("document.hidden"), 10, "the page hidden")
    time.sleep(1)


def measure(shell_program, bare_program):
    report = {}
    session, firsts, shown = start_times(shell_program, lambda s: s.visible_windows(), shell_main_shown)
    try:
        report["shell_start"] = (firsts, shown)
        page = session.page(MAIN_PAGE)
        children = start_children(CHILDREN)
        try:
            report["shell_live"] = round_trip(page, "window.__TL_IPC__.invoke", "sysmon_processes", LARGE_CALLS)
            hide_page(session, page)
            report["shell_small"] = round_trip(page, "window.__TL_IPC__.invoke", "plugin:app|version", SMALL_CALLS,
                                               SMALL_BATCH)
            page.evaluate("window.__TL_IPC__.invoke('sysmon_processes')"
                          ".then(v => window.__bench_answer = JSON.stringify({ok: true, v})), true")
            answer_text = session.wait(lambda: page.evaluate("window.__bench_answer"), 30, "the process list")
            report["processes"] = len(page.evaluate("JSON.parse(window.__bench_answer).v.processes"))
            report["answer_bytes"] = len(answer_text.encode())
            report["shell_large"] = round_trip(page, "window.__TL_IPC__.invoke", "sysmon_processes", LARGE_CALLS)
        finally:
            end_children(children)
    finally:
        session.__exit__(None, None, None)

    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as answer_file:
        answer_file.write(answer_text)
    try:
        session, firsts, loaded = start_times(bare_program, lambda s: s.visible_windows(BARE_CLASS), bare_loaded,
                                         args=[answer_file.name])
        try:
            report["bare_start"] = (firsts, loaded)
            page = session.page(BARE_PAGE)
            report["bare_small"] = round_trip(page, "window.__bench_invoke", "small", SMALL_CALLS, SMALL_BATCH)
            report["bare_large"] = round_trip(page, "window.__bench_invoke", "large", LARGE_CALLS)
        finally:
            session.__exit__(None, None, None)
    finally:
        os.unlink(answer_file.name)
    return report


def print_report(report):
    def ms(seconds):
        return statistics.median(seconds) * 1e3

    def ratio(ours, peer):
        return f"{ours / peer:6.2f}x" if peer > 0 else "   n/a"

    print("\nShell beside a bare WebKitGTK window (same run; ratio = shell / bare)")
    shell_first, shell_shown = report["shell_start"]
    bare_first, bare_loaded_at = report["bare_start"]
    print(f"Start-up, median of {STARTS} starts (ms)")
    print(f"  first window mapped   shell {ms(shell_first):8.1f}  bare {ms(bare_first):8.1f}  "
          f"{ratio(ms(shell_first), ms(bare_first))}")
    print(f"  main shown / loaded   shell {ms(shell_shown):8.1f}  bare {ms(bare_loaded_at):8.1f}  "
          f"{ratio(ms(shell_shown), ms(bare_loaded_at))}  (the splash stays up at least 1.5 s)")

    print("Bridge round trip, page invoke to answer, timed in the page (ms)")
    rows = (("small answer, mean of each batch of " + str(SMALL_BATCH), "small", SMALL_CALLS),
            (f"{report['processes']} processes, {report['answer_bytes'] / 1024:.0f} KiB", "large", LARGE_CALLS))
    for label, kind, calls in rows:
        ours, peer = report["shell_" + kind], report["bare_" + kind]
        print(f"  {label} ({calls} calls)")
        for figure in ("median", "p95", "mean"):
            print(f"    {figure:6}  shell {ours[figure]:8.3f}  bare {peer[figure]:8.3f}  "
                  f"{ratio(ours[figure], peer[figure])}")
    live = report["shell_live"]
    print(f"  the same list while the shown page refreshes and draws it: median {live['median']:.1f}, "
          f"p95 {live['p95']:.1f}, mean {live['mean']:.1f}")


def run_from_command_line(usage, measure_programs, print_figures):
    """Measures the two programs named on the command line and prints the report, or the usage."""
    if len(sys.argv) != 3:
        sys.exit(usage)
    print_figures(measure_programs(os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])))


def main():
    run_from_command_line(__doc__, measure, print_report)


if __name__ == "__main__":
    main()

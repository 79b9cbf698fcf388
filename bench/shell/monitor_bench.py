"""What a user of the System Monitor feels, measured in the real program's WebKitGTK window
beside peers in the same run: idle CPU of the whole process tree over 60 s at the normal speed
and paused, beside btop at the same interval and a bare WebKitGTK window that changes one text a
second (the least a live web view costs), each over the same time window, as the bare window runs
beside the program throughout; PSS after 60 s beside the bare window's at the same moment, and the
tree's resident pages each counted once (resident_pages.py), which other programs do not move;
and, with about 3000 processes, the first rows after start, view switches, the page's stalls
while it samples, and idle CPU and PSS again. It only reports.

    python3 monitor_bench.py <tolvi-system-monitor> <bench_bare_webview>
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from collect_peers import BtopPeer, cpu_ticks, process_count  # noqa: E402
from shell_bench import (BARE_CLASS, BARE_PAGE, SPLASH_SIZE, WEBVIEW_ENV, descendants, end_children,  # noqa: E402
                         pss_by_process, run_from_command_line, shell_main_shown, start_children)
from resident_pages import distinct_resident  # noqa: E402
from shell_session import ShellSession  # noqa: E402

MAIN_PAGE = "tolvi://localhost/index.html"
IDLE_SECONDS = 60
SETTLE_SECONDS = 10
TARGET = 3000
SWITCHES = 3
PROBE_SECONDS = 10
TICKS = os.sysconf("SC_CLK_TCK")

FIRST_ROWS = "document.querySelectorAll('#tProc tr').length > 1"
SWITCH = """(async () => {{
    const t0 = performance.now();
    document.querySelector('#rail button[data-page="{page}"]').click();
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    return performance.now() - t0;
}})()"""
# A chain of timers notes every gap of more than 50 ms: a task that long is a stall the user sees.
PROBE = """(async () => {{
    const gaps = [];
    let last = performance.now();
    const end = last + {ms};
    await new Promise((done) => {{
        const next = () => {{
            const now = performance.now();
            if (now - last > 50) gaps.push(now - last);
            last = now;
            if (now < end) setTimeout(next, 0); else done();
        }};
        setTimeout(next, 0);
    }});
    return {{max: gaps.length ? Math.max(...gaps) : 0, over50: gaps.length}};
}})()"""


# The least any live window of a web view costs: one text changed a second.
TICKER = ("window.__bench_ticks = 0; setInterval(() => {"
          " document.body.firstChild.textContent = 'tick ' + window.__bench_ticks++; }, 1000), true")


def tree_cpu(root):
    """{(pid, name): CPU seconds} of the process tree."""
    figures = {}
    for pid in descendants(root):
        try:
            with open(f"/proc/{pid}/comm") as comm:
                figures[(pid, comm.read().strip())] = cpu_ticks(pid) / TICKS
        except OSError:
            continue
    return figures


def idle_cpu(sessions, btop, seconds=IDLE_SECONDS):
    """{name: (percent of one core of the session's tree, {process: percent})} and btop's percent,
    all over the same window."""
    before = {name: tree_cpu(session.shell.pid) for name, session in sessions.items()}
    btop_before, started = btop.cpu(), time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - started
    trees = {}
    for name, session in sessions.items():
        parts = {process: (seconds_now - before[name].get((pid, process), 0)) / elapsed * 100
                 for (pid, process), seconds_now in tree_cpu(session.shell.pid).items()}
        trees[name] = (sum(parts.values()), parts)
    return trees, (btop.cpu() - btop_before) / elapsed * 100


def settle(session):
    session.wait(lambda: shell_main_shown(session), 60, "the main window")
    page = session.page(MAIN_PAGE)
    return page


def promise(page, expression, timeout=120):
    answer = page.call(expression, timeout)
    if not answer["ok"]:
        raise RuntimeError(answer["e"])
    return answer["v"]


def memory_mib(root):
    """(PSS, resident pages counted once, of which only the tree maps or None, how counted)."""
    distinct, own, how = distinct_resident(descendants(root))
    return (sum(p for _, p in pss_by_process(root)) / 1024, distinct / 1024, None if own is None else own / 1024,
            how)


def measure(program, bare):
    """Every idle and memory figure of the program is taken in the same window as btop's and the
    bare window's, which runs beside the program from the start."""
    report = {}
    with BtopPeer(1000) as btop, ShellSession(bare, env=WEBVIEW_ENV) as bare_session:
        bare_session.wait(lambda: bare_session.visible_windows(BARE_CLASS), 60, "the bare window")
        bare_session.page(BARE_PAGE).evaluate(TICKER)
        with ShellSession(program, env=WEBVIEW_ENV) as session:
            page = settle(session)
            time.sleep(SETTLE_SECONDS)
            both = {"ours": session, "bare": bare_session}
            report["processes_small"] = process_count()
            report["idle_small"] = idle_cpu(both, btop)
            report["memory_small"] = memory_mib(session.shell.pid)
            report["memory_bare"] = memory_mib(bare_session.shell.pid)
            page.evaluate("document.querySelector('#cmdbar button[data-cmd=\"pause\"]').click(), true")
            time.sleep(5)
            report["paused"] = idle_cpu(both, btop)

        children = start_children(max(0, TARGET - process_count()))
        try:
            with ShellSession(program, env=WEBVIEW_ENV) as session:
                page = settle(session)
                session.wait(lambda: page.evaluate(FIRST_ROWS), 60, "the first rows")
                report["first_rows"] = time.monotonic() - session.started
                time.sleep(3)
                switches = {"details": [], "processes": [], "performance": []}
                for _ in range(SWITCHES):
                    for target in ("details", "processes", "details", "performance"):
                        switches[target].append(promise(page, SWITCH.format(page=target)))
                        time.sleep(1.2)
                report["switches"] = switches
                report["probe"] = {}
                for target in ("processes", "details"):
                    promise(page, SWITCH.format(page=target))
                    report["probe"][target] = promise(page, PROBE.format(ms=PROBE_SECONDS * 1000))
                promise(page, SWITCH.format(page="processes"))
                time.sleep(SETTLE_SECONDS)
                report["processes_large"] = process_count()
                report["idle_large"] = idle_cpu({"ours": session, "bare": bare_session}, btop)
                report["memory_large"] = memory_mib(session.shell.pid)
                report["memory_bare_large"] = memory_mib(bare_session.shell.pid)
        finally:
            end_children(children)
    return report


def print_report(r):
    print(f"Idle CPU of the whole tree over {IDLE_SECONDS} s (% of one core), btop at 1 s and the bare window "
          f"that changes one text a second in the same window")
    for label, key, count in (("normal", "idle_small", "processes_small"), ("paused", "paused", "processes_small"),
                              ("normal", "idle_large", "processes_large")):
        trees, peer = r[key]
        ours, parts = trees["ours"]
        bare, bare_parts = trees["bare"]
        shares = ", ".join(f"{name} {share:.2f}" for name, share in parts.items())
        bare_shares = ", ".join(f"{name} {share:.2f}" for name, share in bare_parts.items())
        print(f"  {label}, {r[count]:5} processes  ours {ours:5.2f}  btop {peer:5.2f}  ratio {ours / peer:.2f}"
              f"  bare window {bare:5.2f}  ratio {ours / bare:.2f}")
        print(f"    ours: {shares}; bare window: {bare_shares}")
    bare = r["memory_bare"]
    print(f"Memory of the tree after {IDLE_SECONDS} s (MiB): PSS, and resident pages each counted once "
          f"(from {bare[3]}), with the part that only the tree maps")

    def memory(figures):
        pss, distinct, own, _ = figures
        return f"PSS {pss:7.1f}  distinct {distinct:7.1f}" + ("" if own is None else f" (own {own:7.1f})")

    for count, key, bare_key in (("processes_small", "memory_small", "memory_bare"),
                                 ("processes_large", "memory_large", "memory_bare_large")):
        bare = r[bare_key]
        print(f"  {r[count]:5} processes   {memory(r[key])}  ratio to the bare window: PSS {r[key][0] / bare[0]:.2f}, "
              f"distinct {r[key][1] / bare[1]:.2f}")
        print(f"  bare window beside it {memory(bare)}")
    print(f"With {r['processes_large']} processes, in the real window")
    print(f"  first rows after start  {r['first_rows'] * 1000:7.0f} ms")
    for target, times in r["switches"].items():
        print(f"  switch to {target:11}  median {statistics.median(times):7.1f} ms  worst {max(times):7.1f} ms"
              f"  ({', '.join(f'{t:.0f}' for t in times)})")
    for target, probe in r["probe"].items():
        print(f"  sampling on {target:9} for {PROBE_SECONDS} s: longest stall {probe['max']:.0f} ms, "
              f"{probe['over50']} over 50 ms")


def main():
    run_from_command_line(__doc__, measure, print_report)


if __name__ == "__main__":
    main()

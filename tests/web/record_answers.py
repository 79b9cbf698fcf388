"""Records the machine figure commands' answers from the real program's main page
into fixtures/recorded/, for the page tests to answer with.

    python3 -B tests/web/record_answers.py BUILD/src/main/tolvi-system-monitor

Each file holds a list of answers in the order they were given. The process list
is cut down to the program's own session and a few kernel threads, and the host name
and the names of the machine's people are replaced by "host" and "user", so
nothing about the recording machine is committed.
"""

import json
import os
import pwd
import re
import socket
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from shell_session import ShellSession, wait_for  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "recorded")
KEEP = 60


def people():
    """Login names of the machine's human accounts; system accounts are the same everywhere."""
    names = {entry.pw_name for entry in pwd.getpwall() if 1000 <= entry.pw_uid < 65534}
    login = os.environ.get("USER") or os.environ.get("LOGNAME")
    if login and login != "root":
        names.add(login)
    return names


def neutral(value, words):
    """The value with every whole-word match of a key of words replaced by its neutral name."""
    if isinstance(value, dict):
        return {key: neutral(item, words) for key, item in value.items()}
    if isinstance(value, list):
        return [neutral(item, words) for item in value]
    if isinstance(value, str) and words:
        pattern = re.compile(r"(?<![\w-])(" + "|".join(map(re.escape, sorted(words, key=len, reverse=True))) + r")(?![\w-])")
        return pattern.sub(lambda m: words[m.group(1)], value)
    return value


def trim(listings, session):
    """The process lists kept to the same few processes: the program's own session (its display,
    window manager, bus and the program with its helpers) and the first kernel threads of the last list.
    Other processes are left out: their command lines would tell what else runs on the machine."""
    last = listings[-1]
    keep = set(session) | {last["self"]}
    grew = True
    while grew:
        more = {r["pid"] for r in last["processes"] if r["ppid"] in keep} - keep
        keep |= more
        grew = bool(more)
    for record in last["processes"]:
        if len(keep) >= KEEP:
            break
        if not record["cmd"]:
            keep.add(record["pid"])
    return [{**listing, "processes": [r for r in listing["processes"] if r["pid"] in keep]} for listing in listings]


def record(program):
    with ShellSession(program) as shell:
        page = shell.page("tolvi://localhost/index.html")
        wait_for(lambda: page.evaluate("!!(window.__TL_IPC__ && window.__sysmon && window.__sysmon.st.snap)"), 30,
                 "the page's first sample")

        def invoke(command):
            answer = page.call(f"window.__TL_IPC__.invoke({command!r})", timeout=60)
            if not answer["ok"]:
                raise RuntimeError(f"{command} failed: {answer['e']}")
            return answer["v"]

        answers = {"snapshot": [], "processes": [], "gpus": []}
        for _ in range(2):
            answers["snapshot"].append(invoke("sysmon_snapshot"))
            answers["processes"].append(invoke("sysmon_processes"))
            answers["gpus"].append(invoke("sysmon_gpus"))
            time.sleep(1)
        answers["app_windows"] = [invoke("sysmon_app_windows")]
        answers["services"] = [invoke("sysmon_services")]
        answers["startup"] = [invoke("sysmon_startup")]
        session = [process.pid for process in shell.processes]

    answers["processes"] = trim(answers["processes"], session)
    shown = {pid for listing in answers["processes"] for pid in (r["pid"] for r in listing["processes"])}
    answers["app_windows"] = [{**a, "pids": [pid for pid in a["pids"] if pid in shown]} for a in answers["app_windows"]]
    words = {name: "user" if i == 0 else f"user{i + 1}" for i, name in enumerate(sorted(people()))}
    for host in {socket.gethostname(), *(s["os"]["host"] for s in answers["snapshot"])}:
        if host:
            words[host] = "host"
    os.makedirs(OUT, exist_ok=True)
    for name, value in answers.items():
        with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as out:
            json.dump(neutral(value, words), out, ensure_ascii=False, indent=1, sort_keys=True)
            out.write("\n")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: record_answers.py PROGRAM")
    record(os.path.abspath(sys.argv[1]))

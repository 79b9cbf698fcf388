"""Starting without a session bus or display, ending on SIGTERM, and a page whose web process dies."""

import ctypes
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import unittest

from shell_session import Page, ShellSession, free_port, inspector_targets, wait_for

PROGRAM = os.environ["TL_PROGRAM"]
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PR_SET_CHILD_SUBREAPER = 36
ROWS = "document.querySelectorAll('tbody tr').length"

# A setup whose package tools take a moment, and a build of two steps that never end, run by ninja
# as the real build's compilers are.
STAND_IN_SETUP = '#!/bin/sh\ntouch "$HOME/setup.started"\nsleep 2\ntouch "$HOME/setup.done"\n'
STAND_IN_BUILD = """#!/bin/sh
touch "$HOME/build.started"
mkdir -p "$HOME/build"
printf 'rule wait\\n  command = sleep 300\\nbuild a: wait\\nbuild b: wait\\n' >"$HOME/build/build.ninja"
exec ninja -C "$HOME/build" -j 2 >/dev/null
"""
# An X server that is started and never tells its display number.
HUNG_XVFB = '#!/bin/sh\necho $$ >"$HOME/xvfb.pid"\nexec sleep 300\n'

# An nvidia-smi that never answers, so the GPU sampler is always waiting for one.
SLOW_NVIDIA_SMI = '#!/bin/sh\necho $$ >> "$HOME/nvidia-smi.pids"\nexec sleep 120\n'


def children(pid):
    """{child pid: command name} of a process."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                text = stat.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        fields = text[text.rindex(")") + 2:].split()
        if int(fields[1]) == pid:
            found[int(entry)] = name
    return found


def descendants(pid):
    found = {}
    for child, name in children(pid).items():
        found[child] = name
        found.update(descendants(child))
    return found


def live_descendants(pid):
    return {child: name for child, name in descendants(pid).items() if running(child)}


def reap_orphans():
    """Collects the exit of every descendant that was handed to us when its parent ended."""
    while True:
        try:
            if os.waitpid(-1, os.WNOHANG) == (0, 0):
                return
        except ChildProcessError:
            return


def running(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            state = stat.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return False
    return state not in ("Z", "X")


def slow_nvidia_smi(folder):
    tool = os.path.join(folder, "nvidia-smi")
    with open(tool, "w") as script:
        script.write(SLOW_NVIDIA_SMI)
    os.chmod(tool, 0o755)


def sampler_pid(home):
    try:
        with open(os.path.join(home, "nvidia-smi.pids")) as pids:
            return int(pids.readline())
    except (OSError, ValueError):
        return None


class SilentListener:
    """A socket that accepts every connection and never answers: a hung bus or display."""

    def __init__(self, family, address):
        self.socket = socket.socket(family, socket.SOCK_STREAM)
        self.socket.bind(address)
        self.socket.listen(64)
        self.held = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                self.held.append(self.socket.accept()[0])
            except OSError:
                return

    def close(self):
        self.socket.close()
        for connection in self.held:
            connection.close()


def hung_display():
    """A display number on loopback whose X server accepts and never answers."""
    for display in range(180, 400):
        try:
            return display, SilentListener(socket.AF_INET, ("127.0.0.1", 6000 + display))
        except OSError:
            continue
    raise RuntimeError("no free display number")


class LifecycleTest(unittest.TestCase):
    def test_a_hung_session_bus_is_replaced_by_a_bus_of_its_own(self):
        with tempfile.TemporaryDirectory() as folder:
            hung = SilentListener(socket.AF_UNIX, os.path.join(folder, "bus"))
            try:
                # The toolkit's accessibility bridge on, as on a desktop.
                env = {"DBUS_SESSION_BUS_ADDRESS": f"unix:path={folder}/bus", "NO_AT_BRIDGE": "0"}
                with ShellSession(PROGRAM, env=env, session_bus=False) as shell:
                    shell.wait(lambda: shell.visible_windows(), 60, "the first window")
                    self.assertIn("session bus: no answer within 3000 ms; starting a bus of our own\n", shell.stderr())
                    # The bridge finds the accessibility bus that setup installs, on the bus of our own too.
                    self.assertNotIn("AT-SPI", shell.stderr())
                    buses = [pid for pid, name in children(shell.shell.pid).items() if name == "dbus-daemon"]
                    self.assertEqual(len(buses), 1, children(shell.shell.pid))
                    shell.shell.send_signal(signal.SIGTERM)
                    self.assertEqual(shell.shell.wait(30), 0, shell.stderr()[-2000:])
                    self.assertFalse(running(buses[0]), "the private bus outlived the program")
            finally:
                hung.close()

    def test_programs_started_for_the_user_get_the_bus_the_program_was_started_with(self):
        # Under a mute bus the program talks to a bus of its own, which ends with it; what it starts
        # for the user outlives it and gets the environment it came with.
        with tempfile.TemporaryDirectory() as folder:
            hung = SilentListener(socket.AF_UNIX, os.path.join(folder, "bus"))
            address = f"unix:path={folder}/bus"
            recorder = ('#!/bin/sh\nprintf "%s|%s" "$DBUS_SESSION_BUS_ADDRESS" "${WEBKIT_DISABLE_COMPOSITING_MODE-unset}" '
                        '> "{0}/$(basename "$0").env"\n')
            tools = os.path.join(folder, "tools")
            program = os.path.join(folder, "tolvi-app", "run-task")
            for path in (os.path.join(tools, "xdg-open"), program):
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as script:
                    script.write(recorder.replace("{0}", folder))
                os.chmod(path, 0o755)
            open(os.path.join(folder, "tolvi-app", "app.exe"), "w").close()
            try:
                env = {"DBUS_SESSION_BUS_ADDRESS": address,
                       "PATH": tools + ":" + os.environ.get("PATH", "/usr/bin:/bin")}
                with ShellSession(PROGRAM, env=env, session_bus=False) as shell:
                    main = shell.page("tolvi://localhost/index.html", timeout=60)
                    rows = [
                        ("sysmon_run", {"cmd": program}, "run-task.env"),
                        ("tolvi_quarn_launch", {"path": os.path.join(folder, "tolvi-app")}, "xdg-open.env"),
                    ]
                    for command, args, recorded in rows:
                        with self.subTest(command):
                            answer = main.call(f"window.__TL_IPC__.invoke({command!r}, {json.dumps(args)})", 30)
                            self.assertEqual(answer, {"ok": True, "v": None})
                            path = os.path.join(folder, recorded)
                            wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 0, 20, "the record")
                            with open(path) as record:
                                self.assertEqual(record.read(), address + "|unset")
            finally:
                hung.close()

    def test_sigterm_ends_a_start_up_that_waits_in_the_toolkit(self):
        display, hung = hung_display()
        try:
            with tempfile.TemporaryDirectory() as home:
                env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "XDG_RUNTIME_DIR": home,
                       "LANG": "C.UTF-8", "NO_AT_BRIDGE": "1", "DISPLAY": f"127.0.0.1:{display}",
                       "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "detect_leaks=0")}
                with open(os.path.join(home, "stderr.txt"), "wb") as log:
                    program = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL, stderr=log)
                try:
                    wait_for(lambda: hung.held, 30, "the program to reach the display")
                    program.send_signal(signal.SIGTERM)
                    self.assertEqual(program.wait(30), 0)
                finally:
                    if program.poll() is None:
                        program.kill()
                        program.wait()
        finally:
            hung.close()
    def test_without_a_bus_it_starts_its_own_and_sigterm_ends_everything(self):
        with tempfile.TemporaryDirectory() as tools:
            slow_nvidia_smi(tools)
            env = {"PATH": tools + ":" + os.environ.get("PATH", "/usr/bin:/bin")}
            with ShellSession(PROGRAM, env=env, session_bus=False) as shell:
                main = shell.page("tolvi://localhost/index.html", timeout=60)
                shell.wait(lambda: main.evaluate(ROWS) > 0, 30, "process rows")
                sampler = shell.wait(lambda: sampler_pid(shell.home), 30, "the GPU sampler's nvidia-smi")
                self.assertTrue(running(sampler))
                buses = [pid for pid, name in children(shell.shell.pid).items() if name == "dbus-daemon"]
                self.assertEqual(len(buses), 1, children(shell.shell.pid))

                shell.shell.send_signal(signal.SIGTERM)
                self.assertEqual(shell.shell.wait(30), 0, shell.stderr()[-2000:])
                self.assertFalse(running(sampler), "nvidia-smi outlived the program")
                self.assertFalse(running(buses[0]), "the private bus outlived the program")

    def test_scripts_run_without_display_or_bus_ends_everything_on_sigterm_or_ctrl_c(self):
        # Everything the command starts stays our descendant, even once its parent has gone.
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1)
        stops = {
            "SIGTERM to the command": lambda run: os.kill(run.pid, signal.SIGTERM),
            "Ctrl-C to its group": lambda run: os.killpg(run.pid, signal.SIGINT),
        }
        for name, stop in stops.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as home:
                left = self.run_and_stop(home, stop)
                self.assertEqual(left["processes"], {}, "left running")
                self.assertEqual(left["files"], [], "left in the temporary folder")

    def run_and_stop(self, home, stop):
        """Starts scripts/run with no display and no bus, stops it once its page shows rows,
        and answers what it left behind."""
        slow_nvidia_smi(home)
        temporary = os.path.join(home, "tmp")
        os.mkdir(temporary)
        port = free_port()
        env = {
            "PATH": home + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_RUNTIME_DIR": home,
            "TMPDIR": temporary,
            "LANG": "C.UTF-8",
            "TL_RUN_PROGRAM": PROGRAM,
            "WEBKIT_INSPECTOR_HTTP_SERVER": f"127.0.0.1:{port}",
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "detect_leaks=0"),
        }
        with open(os.path.join(home, "stderr.txt"), "wb") as log:
            run = subprocess.Popen([os.path.join(ROOT, "scripts", "run")], env=env, stdout=subprocess.DEVNULL,
                                   stderr=log, start_new_session=True)
        try:
            main = wait_for(lambda: inspector_targets(port).get("tolvi://localhost/index.html"), 60, "the main page")
            page = Page(port, main)
            try:
                wait_for(lambda: page.evaluate(ROWS) > 0, 30, "process rows")
            finally:
                page.close()
            wait_for(lambda: sampler_pid(home), 30, "the GPU sampler's nvidia-smi")

            stop(run)
            with open(os.path.join(home, "stderr.txt")) as log:
                self.assertEqual(run.wait(30), 0, log.read()[-2000:])
            # A helper that is on its way out may take a moment to go.
            try:
                wait_for(lambda: not live_descendants(os.getpid()), 5, "the helpers to end")
            except TimeoutError:
                pass
            return {"processes": live_descendants(os.getpid()), "files": os.listdir(temporary)}
        finally:
            for pid in live_descendants(os.getpid()):
                os.kill(pid, signal.SIGKILL)
            reap_orphans()

    def test_scripts_run_stopped_before_the_program_runs_ends_what_it_started(self):
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1)
        stops = {
            "SIGTERM to the command": lambda run: os.kill(run.pid, signal.SIGTERM),
            "Ctrl-C to its group": lambda run: os.killpg(run.pid, signal.SIGINT),
        }
        # moment: (scripts of a stand-in clone, or None for this clone's, whether the moment has
        # come, the marks that must be left when it ends).
        moments = {
            # Setup's package tools are left to finish; nothing is built after them.
            "setup": ({"setup": STAND_IN_SETUP, "build": STAND_IN_BUILD},
                      lambda home: os.path.exists(os.path.join(home, "setup.started")), ["setup.done", "setup.started"]),
            # The build's ninja and its compilers end with it.
            "the build": ({"setup": "#!/bin/sh\nexit 0\n", "build": STAND_IN_BUILD},
                          lambda home: sum(name == "sleep" for name in live_descendants(os.getpid()).values()) == 2,
                          ["build.started"]),
            # An X server that never tells its display number.
            "Xvfb's start": (None, lambda home: os.path.exists(os.path.join(home, "xvfb.pid")), ["xvfb.pid"]),
        }
        for moment, (scripts, come, marks) in moments.items():
            for name, stop in stops.items():
                with self.subTest(moment=moment, stop=name), tempfile.TemporaryDirectory() as home:
                    left = self.stop_before_the_program(home, scripts, come, stop)
                    self.assertEqual(left["code"], 0, left["stderr"])
                    self.assertEqual(left["processes"], {}, "left running")
                    self.assertEqual(left["files"], [], "left in the temporary folder")
                    self.assertEqual(left["marks"], marks)

    def stop_before_the_program(self, home, scripts, come, stop):
        """Starts scripts/run with no display, from a clone of stand-in scripts when given, stops it
        once come(home) holds, and answers its exit code and what it left behind."""
        with open(os.path.join(home, "Xvfb"), "w") as tool:
            tool.write(HUNG_XVFB)
        os.chmod(os.path.join(home, "Xvfb"), 0o755)
        command = os.path.join(ROOT, "scripts", "run")
        if scripts is not None:
            clone = os.path.join(home, "clone")
            os.makedirs(os.path.join(clone, "scripts"))
            shutil.copy(command, os.path.join(clone, "scripts", "run"))
            for script, text in scripts.items():
                path = os.path.join(clone, "scripts", script)
                with open(path, "w") as file:
                    file.write(text)
                os.chmod(path, 0o755)
            command = os.path.join(clone, "scripts", "run")
        temporary = os.path.join(home, "tmp")
        os.mkdir(temporary)
        env = {"PATH": home + ":" + os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "TMPDIR": temporary,
               "LANG": "C.UTF-8"}
        if scripts is None:
            env["TL_RUN_PROGRAM"] = PROGRAM
        with open(os.path.join(home, "stderr.txt"), "wb") as log:
            run = subprocess.Popen([command], env=env, stdout=subprocess.DEVNULL, stderr=log, start_new_session=True)
        try:
            wait_for(lambda: come(home), 30, "the moment to stop at")
            stop(run)
            code = run.wait(30)
            try:
                wait_for(lambda: not live_descendants(os.getpid()), 5, "the helpers to end")
            except TimeoutError:
                pass
            with open(os.path.join(home, "stderr.txt")) as log:
                stderr = log.read()[-2000:]
            marks = sorted(entry for entry in os.listdir(home) if "." in entry and entry != "stderr.txt")
            return {"code": code, "stderr": stderr, "processes": live_descendants(os.getpid()),
                    "files": os.listdir(temporary), "marks": marks}
        finally:
            for pid in live_descendants(os.getpid()):
                os.kill(pid, signal.SIGKILL)
            reap_orphans()

    def test_a_killed_web_process_brings_the_page_back(self):
        with ShellSession(PROGRAM) as shell:
            main = shell.page("tolvi://localhost/index.html")
            shell.wait(lambda: main.evaluate(ROWS) > 0, 30, "process rows")
            shell.wait(lambda: "splash: closed" in shell.stderr(), 40, "the splash to close")
            main.evaluate("window.__before_crash = true")
            # The inspector serves a page to one connection at a time.
            main.close()
            for pid, name in descendants(shell.shell.pid).items():
                if name.startswith("WebKitWebProces"):
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass

            def fresh_page():
                targets = shell.targets()
                if "tolvi://localhost/index.html" not in targets:
                    return None
                try:
                    page = Page(shell.port, targets["tolvi://localhost/index.html"])
                except OSError:
                    return None
                try:
                    return page.evaluate("window.__before_crash === undefined && " + ROWS + " > 0")
                except (OSError, RuntimeError, TimeoutError):
                    return None
                finally:
                    page.close()

            shell.wait(fresh_page, 60, "the page loaded again")
            self.assertIn("loading it again", shell.stderr())

    def test_after_the_reload_budget_the_retry_brings_the_system_monitor_back(self):
        with ShellSession(PROGRAM) as shell:
            main = shell.page("tolvi://localhost/index.html")
            shell.wait(lambda: main.evaluate(ROWS) > 0, 30, "process rows")
            shell.wait(lambda: "splash: closed" in shell.stderr(), 40, "the splash to close")
            main.close()

            def monitor_shown():
                target = shell.targets().get("tolvi://localhost/index.html")
                if target is None:
                    return None
                try:
                    page = Page(shell.port, target)
                except OSError:
                    return None
                try:
                    return page.evaluate(ROWS + " > 0")
                except (OSError, RuntimeError, TimeoutError):
                    return None
                finally:
                    page.close()

            killed = set()
            for crash in range(1, 5):
                def web_process():
                    fresh = [pid for pid, name in descendants(shell.shell.pid).items()
                             if name.startswith("WebKitWebProces") and pid not in killed]
                    return fresh[0] if fresh else None

                # A web process killed while it starts takes WebKit's own launcher down with it, which no
                # page meets: each crash comes once the page is up again.
                shell.wait(monitor_shown, 60, "the System Monitor")
                pid = shell.wait(web_process, 30, "the page's web process")
                os.kill(pid, signal.SIGKILL)
                killed.add(pid)
                shell.wait(lambda: shell.stderr().count("the page's web process") >= crash, 30, "the crash seen")
            self.assertEqual(shell.stderr().count("(crashed); loading it again"), 3)
            self.assertIn("keeps ending", shell.stderr())

            def notice():
                for url, target in shell.targets().items():
                    try:
                        page = Page(shell.port, target)
                    except OSError:
                        continue
                    try:
                        if page.evaluate("!!document.getElementById('r')"):
                            page.evaluate("document.getElementById('r').click(); true")
                            return True
                    except (OSError, RuntimeError, TimeoutError):
                        pass
                    finally:
                        page.close()
                return None

            shell.wait(notice, 30, "the offline notice")
            shell.wait(monitor_shown, 60, "the System Monitor shown again")


if __name__ == "__main__":
    unittest.main()

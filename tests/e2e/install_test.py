"""Downloads, self-update and catalogue commands of the real program, driven from its main page."""

import base64
import hashlib
import os
import shutil
import signal
import tempfile
import time
import unittest

from shell_session import ShellSession, wait_for

PROGRAM = os.environ["TL_PROGRAM"]
QUIET_DESKTOP = {"GSETTINGS_BACKEND": "memory", "NO_AT_BRIDGE": "1"}


def invoke(command, args="{}"):
    return f"window.__TL_IPC__.invoke({command!r}, {args})"


def text_of(path):
    with open(path) as text:
        return text.read()


def chunk(data):
    return invoke("tolvi_update_chunk", "{data: %r}" % base64.b64encode(data).decode())


class Session:
    """The program with its own temporary folder (or the one of an earlier session) and, optionally,
    stand-in programs on PATH."""

    def __init__(self, stand_ins=None, folder=None):
        self.folder = folder or tempfile.mkdtemp(prefix="tl-install-")
        self.bin = os.path.join(self.folder, "bin")
        os.makedirs(self.bin, exist_ok=True)
        for name, body in (stand_ins or {}).items():
            path = os.path.join(self.bin, name)
            with open(path, "w") as script:
                script.write("#!/bin/sh\n" + body + "\n")
            os.chmod(path, 0o700)
        env = dict(QUIET_DESKTOP, TMPDIR=self.folder, PATH=self.bin + ":" + os.environ.get("PATH", "/usr/bin:/bin"))
        self.shell = ShellSession(PROGRAM, env=env).__enter__()
        self.main = self.shell.page("tolvi://localhost/index.html")

    def close(self, keep_folder=False):
        self.shell.__exit__(None, None, None)
        if not keep_folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    def stream(self, slot, filename, data):
        """Begins a download in the slot and sends its bytes; answers the download's path."""
        path = self.main.call(invoke(f"tolvi_{slot}_begin", "{filename: %r}" % filename))["v"]
        answer = self.main.call(invoke(f"tolvi_{slot}_chunk", "{data: %r}" % base64.b64encode(data).decode()))
        assert answer == {"ok": True, "v": len(data)}, answer
        return path

    def job_folders(self, slot_folder="tolvi-quarn"):
        folder = os.path.join(self.folder, slot_folder)
        return sorted(name for name in os.listdir(folder) if name.startswith("job-")) if os.path.isdir(folder) else []


class InstallCommandsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def test_update_progress_reaches_a_listening_page_in_its_field_order(self):
        main = self.session.main
        listened = main.call("window.__TL_API__.event.listen('tolvi://update-progress', "
                             "e => (window.__progress = window.__progress || []).push(JSON.stringify(e.payload)))")
        self.assertTrue(listened["ok"], listened)
        begun = main.call(invoke("tolvi_update_begin", "{filename: '../My Setup.exe', total: 8}"))
        self.assertEqual(begun, {"ok": True, "v": os.path.join(self.session.folder, "tolvi-update", "MySetup.exe")})
        self.assertEqual(main.call(chunk(b"abc")), {"ok": True, "v": 3})
        self.assertEqual(main.call(chunk(b"defgh")), {"ok": True, "v": 8})
        self.assertEqual(main.call(chunk(b"")), {"ok": True, "v": 8})
        progress = wait_for(lambda: main.evaluate("window.__progress && window.__progress.length >= 3 && window.__progress"),
                            10, "three progress events")
        self.assertEqual(progress, ['{"received":3,"total":8,"percent":38}', '{"received":8,"total":8,"percent":100}',
                                    '{"received":8,"total":8,"percent":100}'])
        with open(begun["v"], "rb") as download:
            self.assertEqual(download.read(), b"abcdefgh")
        # These bytes are no signed installer: refused, kept, and the program runs on.
        self.assertEqual(main.call(invoke("tolvi_update_install"), timeout=60),
                         {"ok": False, "e": "installer signature not verified"})
        self.assertTrue(os.path.exists(begun["v"]))
        self.assertEqual(main.call(invoke("tolvi_update_chunk", "{data: 'QU*'}")), {"ok": False, "e": "bad base64"})
        self.assertIsNone(self.session.shell.shell.poll())

    def test_catalogue_and_engine_commands_answer(self):
        main = self.session.main
        # A path that names the family on its way and climbs out of it with "..".
        download_folder = os.path.join(self.session.folder, "tolvi-quarn")
        os.makedirs(download_folder, mode=0o700, exist_ok=True)
        climb = download_folder + "/.." * (len(download_folder.split("/")) - 1) + "/usr/bin/id"
        cases = [
            (invoke("tolvi_quarn_launch", "{path: %r}" % climb), {"ok": False, "e": "not a Tolvi program"}),
            (invoke("tolvi_quarn_chunk", "{data: 'QUJD'}"), {"ok": False, "e": "no download in progress"}),
            (invoke("tolvi_quarn_begin", "{filename: 'setup', total: null}"),
             {"ok": False, "e": "unsupported installer kind"}),
            (invoke("tolvi_quarn_cancel"), {"ok": True, "v": None}),
            (invoke("tolvi_quarn_install", "{kind: null}"), {"ok": False, "e": "no download in progress"}),
            (invoke("tolvi_quarn_launch", "{path: '/opt/chess'}"), {"ok": False, "e": "not a Tolvi program"}),
            (invoke("tolvi_rd_info"), {"ok": False, "e": "not the remote-desktop app"}),
            (invoke("tolvi_rd_set_password", "{password: 'secret-password'}"),
             {"ok": False, "e": "not the remote-desktop app"}),
        ]
        for expression, answer in cases:
            with self.subTest(expression):
                self.assertEqual(main.call(expression, timeout=30), answer)
        installed = main.call(invoke("tolvi_quarn_installed"), timeout=30)
        self.assertTrue(installed["ok"] and isinstance(installed["v"], list), installed)

    def test_a_download_whose_folder_vanished_is_incomplete_in_both_slots(self):
        for slot, folder in (("quarn", "tolvi-quarn"), ("update", "tolvi-update")):
            with self.subTest(slot):
                self.session.stream(slot, "setup.exe", b"MZ" + bytes(10))
                shutil.rmtree(os.path.join(self.session.folder, folder))
                self.assertEqual(self.session.main.call(invoke(f"tolvi_{slot}_install"), timeout=30),
                                 {"ok": False, "e": "incomplete download"})
                self.assertFalse(os.path.exists(os.path.join(self.session.folder, folder)))


# A Windows installer goes to the desktop's opener; this one plays the program that it hands the
# file to as well and runs the installer to its end, 5 s, writing its first and last line.
INSTALLER = b'#!/bin/sh\necho start >> "$(dirname "$0")/../../installer.log"\nsleep 5\n' \
            b'echo finished >> "$(dirname "$0")/../../installer.log"\n'
RUNNING_OPENER = {"osslsigncode": "exit 0", "xdg-open": 'exec sh "$1"'}


class InstallerOutlivesTheProgramTest(unittest.TestCase):
    def close_main_window(self, session):
        session.shell.wait(lambda: "splash: closed" in session.shell.stderr(), 40, "the splash to close")
        window = session.shell.wait(lambda: list(session.shell.visible_windows()), 20, "the main window")[0]
        session.shell.x(["xdotool", "windowactivate", "--sync", window, "key", "--clearmodifiers", "alt+F4"])

    def test_an_installer_runs_to_its_end_after_the_program_and_its_folder_goes_after_that(self):
        stops = {
            "window closed": self.close_main_window,
            "SIGTERM": lambda session: session.shell.shell.send_signal(signal.SIGTERM),
        }
        for name, stop in stops.items():
            with self.subTest(name):
                first = Session(RUNNING_OPENER)
                log = os.path.join(first.folder, "installer.log")
                try:
                    first.stream("quarn", "setup.exe", INSTALLER)
                    first.main.evaluate(invoke("tolvi_quarn_install") + "; true")
                    first.shell.wait(lambda: os.path.exists(log), 30, "the installer's start")
                    time.sleep(1)
                    stop(first)
                    self.assertEqual(first.shell.shell.wait(30), 0, first.shell.stderr()[-2000:])
                    self.assertEqual(text_of(log), "start\n", "the installer ended with the program")
                    self.assertEqual(len(first.job_folders()), 1)
                    wait_for(lambda: text_of(log) == "start\nfinished\n", 30, "the installer's last line")
                finally:
                    first.close(keep_folder=True)
                # The next start removes the folder of the installer that has ended.
                second = Session(folder=first.folder)
                try:
                    wait_for(lambda: not second.job_folders(), 30, "the ended installer's folder to go")
                finally:
                    second.close()

    def test_a_file_handed_to_the_opener_is_there_when_its_program_reads_it_later(self):
        # The opener returns at once; the program it handed the file to reads it 2 s later.
        session = Session({"osslsigncode": "exit 0",
                           "xdg-open": '(sleep 2; sha256sum < "$1" > "$(dirname "$0")/read-hash") >/dev/null 2>&1 &'})
        try:
            session.stream("quarn", "setup.exe", INSTALLER)
            self.assertEqual(session.main.call(invoke("tolvi_quarn_install"), timeout=60), {"ok": True, "v": {"exit": 0}})
            hash_file = os.path.join(session.bin, "read-hash")
            wait_for(lambda: os.path.exists(hash_file) and os.path.getsize(hash_file) > 0, 20, "the file read")
            with open(hash_file) as read_hash:
                self.assertEqual(read_hash.read(), hashlib.sha256(INSTALLER).hexdigest() + "  -\n")
        finally:
            session.close()


class UpdateExitTest(unittest.TestCase):
    def test_a_started_update_runs_the_checked_file_and_ends_the_program_with_code_zero(self):
        # The signature tools answer "verified". cmd is the program's own stand-in, whatever is on
        # PATH, and hands a file that is not a program to the desktop's opener: the recorded
        # xdg-open notes the path it was given and, a second later, the hash of that file. The
        # switches that cmd is given are pinned in tests/quarn/self_update_test.cpp.
        session = Session({"osslsigncode": "exit 0",
                           "cmd": 'touch "$(dirname "$0")/cmd-ran"',
                           "xdg-open": 'printf "%s" "$1" >> "$(dirname "$0")/opened"; sleep 1; '
                                       'sha256sum < "$1" > "$(dirname "$0")/opened-hash"'})
        try:
            main = session.main
            verified = b"MZ" + bytes(100)
            # Two updates in one page call, the second right after the first started.
            data = base64.b64encode(verified).decode()
            calls = ["['tolvi_update_begin', {filename: 'Setup.EXE'}]", "['tolvi_update_chunk', {data: %r}]" % data,
                     "['tolvi_update_install', {}]"] * 2
            twice = ("(async () => { const answers = []; for (const [command, args] of [%s]) {"
                     " answers.push(await window.__TL_IPC__.invoke(command, args).catch(e => 'refused: ' + e)); }"
                     " return answers; })()" % ", ".join(calls))
            answers = main.call(twice, timeout=60)
            path = os.path.join(session.folder, "tolvi-update", "Setup.EXE")
            refused = "refused: an update has already started"
            self.assertEqual(answers, {"ok": True, "v": [path, 102, path, refused, refused, refused]})
            self.assertEqual(session.shell.wait(lambda: session.shell.shell.poll() is not None and [True], 20,
                                                "the program to end"), [True])
            self.assertEqual(session.shell.shell.returncode, 0)
            hash_file = os.path.join(session.bin, "opened-hash")
            wait_for(lambda: os.path.exists(hash_file) and os.path.getsize(hash_file) > 0, 20, "the installer's hash")
            with open(hash_file) as started_hash:
                self.assertEqual(started_hash.read(), hashlib.sha256(verified).hexdigest() + "  -\n")
            with open(os.path.join(session.bin, "opened")) as opened:
                started = opened.read()
            self.assertEqual(os.path.dirname(os.path.dirname(started)), os.path.dirname(path))
            self.assertTrue(os.path.basename(os.path.dirname(started)).startswith("job-"), started)
            self.assertFalse(os.path.exists(os.path.join(session.bin, "cmd-ran")))
            # One updater started, from its own folder: the shared name holds nothing more.
            self.assertEqual(os.listdir(os.path.dirname(path)), [os.path.basename(os.path.dirname(started))])
        finally:
            session.close()


if __name__ == "__main__":
    unittest.main()

"""Downloads, self-update and catalogue commands of the real program, driven from its main page."""

import base64
import hashlib
import os
import shutil
import tempfile
import unittest

from shell_session import ShellSession, wait_for

PROGRAM = os.environ["TL_PROGRAM"]
QUIET_DESKTOP = {"GSETTINGS_BACKEND": "memory", "NO_AT_BRIDGE": "1"}


def invoke(command, args="{}"):
    return f"window.__TL_IPC__.invoke({command!r}, {args})"


def chunk(data):
    return invoke("tolvi_update_chunk", "{data: %r}" % base64.b64encode(data).decode())


class Session:
    """The program with its own temporary folder and, optionally, stand-in programs on PATH."""

    def __init__(self, stand_ins=None):
        self.folder = tempfile.mkdtemp(prefix="tl-install-")
        self.bin = os.path.join(self.folder, "bin")
        os.mkdir(self.bin)
        for name, body in (stand_ins or {}).items():
            path = os.path.join(self.bin, name)
            with open(path, "w") as script:
                script.write("#!/bin/sh\n" + body + "\n")
            os.chmod(path, 0o700)
        env = dict(QUIET_DESKTOP, TMPDIR=self.folder, PATH=self.bin + ":" + os.environ.get("PATH", "/usr/bin:/bin"))
        self.shell = ShellSession(PROGRAM, env=env).__enter__()
        self.main = self.shell.page("tolvi://localhost/index.html")

    def close(self):
        self.shell.__exit__(None, None, None)
        shutil.rmtree(self.folder, ignore_errors=True)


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


class UpdateExitTest(unittest.TestCase):
    def test_a_started_update_runs_the_checked_file_and_ends_the_program_with_code_zero(self):
        # The signature tools answer "verified"; cmd records how it was asked to start the installer
        # and, a second later, the hash of the file that it was given.
        session = Session({"osslsigncode": "exit 0",
                           "cmd": 'printf "%s|" "$@" > "$(dirname "$0")/cmd-argv"; sleep 1; '
                                  'sha256sum < "$4" > "$(dirname "$0")/cmd-hash"'})
        try:
            main = session.main
            verified = b"MZ" + bytes(100)
            path = main.call(invoke("tolvi_update_begin", "{filename: 'Setup.EXE'}"))["v"]
            self.assertEqual(main.call(chunk(verified)), {"ok": True, "v": 102})
            # Right after the answer the page begins the same name again and writes other bytes to it.
            rewritten = b"MZ unsigned"
            install_then_rewrite = (
                "window.__TL_IPC__.invoke('tolvi_update_install').then(path => "
                "window.__TL_IPC__.invoke('tolvi_update_begin', {filename: 'Setup.EXE'})"
                ".then(() => window.__TL_IPC__.invoke('tolvi_update_chunk', {data: %r})).then(() => path))"
                % base64.b64encode(rewritten).decode())
            self.assertEqual(main.call(install_then_rewrite, timeout=60), {"ok": True, "v": path})
            self.assertEqual(session.shell.wait(lambda: session.shell.shell.poll() is not None and [True], 20,
                                                "the program to end"), [True])
            self.assertEqual(session.shell.shell.returncode, 0)
            hash_file = os.path.join(session.bin, "cmd-hash")
            wait_for(lambda: os.path.exists(hash_file) and os.path.getsize(hash_file) > 0, 20, "the installer's hash")
            with open(hash_file) as started_hash:
                self.assertEqual(started_hash.read(), hashlib.sha256(verified).hexdigest() + "  -\n")
            with open(os.path.join(session.bin, "cmd-argv")) as argv:
                started = argv.read().split("|")
            self.assertEqual(started[:3] + started[4:], ["/C", "start", "", "/S", "/UPDATE", "/R", ""])
            self.assertEqual(os.path.dirname(os.path.dirname(started[3])), os.path.dirname(path))
            self.assertTrue(os.path.basename(os.path.dirname(started[3])).startswith("job-"), started[3])
            with open(path, "rb") as shared:
                self.assertEqual(shared.read(), rewritten)
        finally:
            session.close()


if __name__ == "__main__":
    unittest.main()

"""The check scripts fail, with the reason, when their input is missing; they never report
success after checking nothing."""

import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("TL_BUILD_DIR", os.path.join(ROOT, "build", "debug-asan"))
# Git as a new machine has it: no setting of this machine marks a folder safe.
GIT_ENV = {"GIT_CONFIG_GLOBAL": "/dev/null", "GIT_CONFIG_NOSYSTEM": "1"}
MISFORMATTED = "int  main( ){return 0;}\n"


class CheckScriptsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="check-scripts-")
        self.clone = os.path.join(self.folder, "clone")
        subprocess.run(["git", "clone", "-q", ROOT, self.clone], check=True)
        # The scripts as they stand in this tree, committed or not.
        shutil.copytree(os.path.join(ROOT, "scripts"), os.path.join(self.clone, "scripts"), dirs_exist_ok=True)
        # scripts/test must stop before its setup: a setup that runs fails at once, so that a
        # scripts/test that went on builds and runs nothing.
        setup = os.path.join(self.clone, "scripts", "setup")
        with open(setup, "w") as file:
            file.write("#!/bin/sh\necho 'setup ran' >&2\nexit 1\n")
        os.chmod(setup, 0o755)
        # Every clone holds a file that is not formatted: a check that ran would find it.
        with open(os.path.join(self.clone, "src", "misformatted.cpp"), "w") as file:
            file.write(MISFORMATTED)
        subprocess.run(["git", "-C", self.clone, "add", "src/misformatted.cpp"], check=True)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def run_script(self, *command, env=None):
        done = subprocess.run([os.path.join(self.clone, "scripts", command[0]), *command[1:]], cwd=self.clone,
                              env={**os.environ, **GIT_ENV, **(env or {})}, capture_output=True, text=True,
                              timeout=240)
        return done.returncode, done.stdout + done.stderr

    def test_each_fails_with_its_reason(self):
        refused = "detected dubious ownership"
        # (why, the clone's owner is another user, command, extra environment, exit code, text)
        cases = [
            ("a clone that git reads: the file is found", False, ["check-format"], {}, 1,
             "not formatted: src/misformatted.cpp"),
            ("a clone that git refuses", True, ["check-format"], {}, 2, refused),
            ("a clone that git refuses stops the tests before setup", True, ["test"], {}, 128, refused),
            ("a compile database of another clone", False, ["tidy"], {"TL_TIDY_BUILD": BUILD}, 2, "no file of"),
            ("no compile database", False, ["tidy"], {"TL_TIDY_BUILD": os.path.join(self.folder, "none")}, 2,
             "is missing"),
        ]
        for why, foreign, command, env, code, text in cases:
            with self.subTest(why):
                if foreign:
                    if os.geteuid() != 0:
                        self.skipTest("a clone of another user needs root to make")
                    subprocess.run(["chown", "-R", "nobody", self.clone], check=True)
                try:
                    got, output = self.run_script(*command, env=env)
                finally:
                    if foreign:
                        subprocess.run(["chown", "-R", str(os.geteuid()), self.clone], check=True)
                self.assertEqual(got, code, output)
                self.assertIn(text, output)
                self.assertNotIn("0 files formatted", output)


if __name__ == "__main__":
    unittest.main()

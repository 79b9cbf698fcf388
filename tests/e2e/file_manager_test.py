"""File commands through the real program built for the File Manager app."""

import json
import os
import shutil
import tempfile
import unittest

from shell_session import ShellSession

PROGRAM = os.environ["TL_PROGRAM"]


class FileManagerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.shell = ShellSession(PROGRAM).__enter__()
        cls.main = cls.shell.page("tolvi://localhost/index.html")
        cls.work = os.path.join(cls.shell.home, "work")
        os.mkdir(cls.work)

    @classmethod
    def tearDownClass(cls):
        cls.shell.__exit__(None, None, None)

    def call(self, command, args):
        return self.main.call(f"window.__TL_IPC__.invoke({command!r}, {json.dumps(args)})")

    def value(self, command, args):
        answer = self.call(command, args)
        self.assertTrue(answer["ok"], answer)
        return answer["v"]

    def test_changes_answer_in_the_order_the_page_calls(self):
        # Sent together: each one sees what the calls before it did.
        calls = [
            ("fm_mkdir", {"path": f"{self.work}/New folder"}),
            ("fm_new_file", {"path": f"{self.work}/New folder/notes.txt"}),
            ("fm_new_file", {"path": f"{self.work}/New folder/notes.txt"}),
            ("fm_list", {"path": f"{self.work}/New folder"}),
        ]
        script = "Promise.all([" + ",".join(
            f"window.__TL_IPC__.invoke({name!r}, {json.dumps(args)})" for name, args in calls) + "])"
        answer = self.main.call(script)
        self.assertTrue(answer["ok"], answer)
        made, first, second, listing = answer["v"]
        self.assertEqual(made, {"path": f"{self.work}/New folder"})
        self.assertEqual(first, {"path": f"{self.work}/New folder/notes.txt"})
        self.assertEqual(second, {"path": f"{self.work}/New folder/notes (2).txt"})
        self.assertEqual([e["name"] for e in listing["entries"]], ["notes (2).txt", "notes.txt"])
        self.assertEqual(listing["parent"], self.work)

        with open(f"{self.work}/New folder/notes.txt", "w") as note:
            note.write("hello")
        self.assertEqual(self.value("fm_preview", {"path": f"{self.work}/New folder/notes.txt"}),
                         {"kind": "text", "text": "hello", "truncated": False})
        self.assertEqual(self.value("fm_trash", {"paths": [f"{self.work}/New folder/notes (2).txt"]}), {"done": 1})
        self.assertFalse(os.path.exists(f"{self.work}/New folder/notes (2).txt"))
        self.assertEqual(self.call("fm_rename", {"path": f"{self.work}/New folder", "name": "a/b"}),
                         {"ok": False, "e": "invalid name"})
        self.assertEqual(self.value("fm_roots", {})["places"][0], {"id": "home", "path": self.shell.home})

    def test_a_move_to_another_file_system_keeps_what_a_rename_keeps(self):
        if os.stat(self.work).st_dev == os.stat("/dev/shm").st_dev:
            self.skipTest("/dev/shm is not another file system here")
        dest = tempfile.mkdtemp(dir="/dev/shm")
        self.addCleanup(shutil.rmtree, dest, True)
        tree = os.path.join(self.work, "moved")
        os.makedirs(f"{tree}/shared")
        os.chmod(f"{tree}/shared", 0o2775)
        os.symlink("../far", f"{tree}/shared/link")
        with open(f"{tree}/one", "w") as one:
            one.write("one")
        os.link(f"{tree}/one", f"{tree}/two")

        self.assertEqual(self.call("fm_move", {"sources": [f"{tree}/."], "dest": dest}),
                         {"ok": False, "e": "bad source"})
        self.assertEqual(os.listdir(dest), [])
        self.assertEqual(self.value("fm_move", {"sources": [tree], "dest": dest}), {"done": 1})
        moved = os.path.join(dest, "moved")
        self.assertEqual(os.readlink(f"{moved}/shared/link"), "../far")
        self.assertEqual(os.stat(f"{moved}/shared").st_mode & 0o7777, 0o2775)
        self.assertEqual(os.stat(f"{moved}/one").st_ino, os.stat(f"{moved}/two").st_ino)
        self.assertFalse(os.path.exists(tree))


if __name__ == "__main__":
    unittest.main()

"""Configuring the project: the built-in panel address follows the settings at every configure, and the
test build configures without a warning."""

import os
import re
import subprocess
import tempfile
import unittest

SOURCE = os.environ["TL_SOURCE_DIR"]
COMPILER = os.environ["TL_CXX_COMPILER"]
DEFAULT = "https://panel.tolvi.test/app/system-monitor?standalone=1&sv=1.0.0.8"


def configure(folder, *settings):
    subprocess.run(["cmake", "-S", SOURCE, "-B", folder, "-G", "Ninja", "-DBUILD_TESTING=OFF",
                    f"-DCMAKE_CXX_COMPILER={COMPILER}", *settings], check=True, stdout=subprocess.DEVNULL)
    # The built-in address's own library; a benchmark's program variant has another. The define
    # is quoted once more when the address holds a character the shell reads.
    with open(os.path.join(folder, "build.ninja")) as ninja:
        built_in = re.search(r"^build src/context/CMakeFiles/tl_panel_start_url\.dir/.*\n(?:  .*\n)*", ninja.read(),
                             re.M).group(0)
        found = set(re.findall(r'-DTL_PANEL_START_URL="?\\"(.*?)\\"', built_in))
    return found.pop() if len(found) == 1 else found


class ConfigureTest(unittest.TestCase):
    def test_each_configure_of_one_folder_derives_the_address_unless_it_was_given(self):
        steps = [
            ([], DEFAULT),
            (["-DTL_PANEL_APP_PATH=/app/terminal?standalone=1"], "https://panel.tolvi.test/app/terminal?standalone=1"),
            (["-DTL_PANEL_ORIGIN=https://panel.example.org"], "https://panel.example.org/app/terminal?standalone=1"),
            (["-DTL_PANEL_START_URL=https://elsewhere.example.org/start"], "https://elsewhere.example.org/start"),
            (["-DTL_PANEL_ORIGIN=https://panel.tolvi.test"], "https://elsewhere.example.org/start"),
            (["-DTL_PANEL_START_URL="], "https://panel.tolvi.test/app/terminal?standalone=1"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            for settings, address in steps:
                with self.subTest(settings):
                    self.assertEqual(configure(folder, *settings), address)

    def test_the_test_build_configures_without_a_warning(self):
        with tempfile.TemporaryDirectory() as folder:
            configured = subprocess.run(["cmake", "-S", SOURCE, "-B", folder, "-G", "Ninja", "-DBUILD_TESTING=ON",
                                         f"-DCMAKE_CXX_COMPILER={COMPILER}"], capture_output=True, text=True)
        self.assertEqual(configured.returncode, 0, configured.stderr)
        self.assertNotIn("Warning", configured.stderr)


if __name__ == "__main__":
    unittest.main()

/*
 * Checks how systemctl's two JSON lists, the loaded units and the unit files, become service
 * records in the words of PowerShell's Get-Service. The first tests pass the lists as text to
 * services_from_systemctl; the script test puts a fake systemctl on PATH and runs the whole way to
 * printed output. The last one pins how lists of zero, one and more items are written.
 */
#include "platform/linux/services_stand_in.hpp"

#include "platform/linux/script_output.hpp"
#include "support/path_script.hpp"

#include <gtest/gtest.h>

using nlohmann::ordered_json;

namespace {

// Holds one unit for each way a status is chosen, plus a mount that must be dropped. The order is
// deliberately not alphabetical, because the result is expected sorted by name.
const char* kUnits = R"([
 {"unit":"ssh.service","load":"loaded","active":"active","sub":"running","description":"OpenBSD Secure Shell server"},
 {"unit":"getty@tty1.service","load":"loaded","active":"active","sub":"running","description":"Getty on tty1"},
 {"unit":"setup.service","load":"loaded","active":"active","sub":"exited","description":"سرویس راه‌اندازی"},
 {"unit":"broken.service","load":"loaded","active":"failed","sub":"failed","description":"Broken"},
 {"unit":"starting.service","load":"loaded","active":"activating","sub":"start","description":"Starting"},
 {"unit":"hidden.service","load":"masked","active":"inactive","sub":"dead","description":"hidden.service"},
 {"unit":"tmp.mount","load":"loaded","active":"active","sub":"mounted","description":"Temporary Directory"}
])";

// idle has a file but no loaded unit, while starting and hidden have a unit but no file. The
// getty@ template has to supply the start type of getty@tty1.
const char* kUnitFiles = R"([
 {"unit_file":"ssh.service","state":"enabled","preset":"enabled"},
 {"unit_file":"getty@.service","state":"enabled","preset":"enabled"},
 {"unit_file":"setup.service","state":"static","preset":null},
 {"unit_file":"broken.service","state":"disabled","preset":"enabled"},
 {"unit_file":"idle.service","state":"disabled","preset":"enabled"},
 {"unit_file":"tmp.mount","state":"static","preset":null}
])";

// ordered_json compares keys in order, so these records also fix the order in which the fields are
// written.
ordered_json service(const char* name, const char* display, const char* status, const char* start) {
    return {{"Name", name}, {"DisplayName", display}, {"Status", status}, {"StartType", start}};
}

// Only sub state "running" gives Running: setup is active but exited, so it counts as Stopped, and
// activating gives StartPending. Enabled becomes Automatic and static becomes Manual. Without a
// unit file the start type is Manual, except that the masked unit is Disabled. idle, known only
// from its file, shows its own name and is Stopped.
TEST(ServicesFromSystemctl, UsesTheWindowsWords) {
    EXPECT_EQ(platform::services_from_systemctl(kUnits, kUnitFiles),
              ordered_json::array({
                  service("broken", "Broken", "Stopped", "Disabled"),
                  service("getty@tty1", "Getty on tty1", "Running", "Automatic"),
                  service("hidden", "hidden.service", "Stopped", "Disabled"),
                  service("idle", "idle", "Stopped", "Disabled"),
                  service("setup", "سرویس راه‌اندازی", "Stopped", "Manual"),
                  service("ssh", "OpenBSD Secure Shell server", "Running", "Automatic"),
                  service("starting", "Starting", "StartPending", "Manual"),
              }));
    EXPECT_TRUE(platform::services_from_systemctl("not json", "").empty());
}

TEST(ServicesFromSystemctl, ABadRecordCostsOnlyItself) {
    const std::string units =
        "[\n"
        R"( {"unit":"lone.service","load":"loaded","active":"active","sub":"running","description":"a\ud800b\udc00"},)"
        "\n"
        R"( {"unit":"pair.service","load":"loaded","active":"active","sub":"running","description":"\ud83d\ude00"},)"
        "\n"
        " {\"unit\":\"bytes.service\",\"load\":\"loaded\",\"active\":\"active\",\"sub\":\"running\","
        "\"description\":\"caf\xe9 [x], {y}\"},\n"
        R"( {"unit":"bad.service","load":"loaded","active":"active","sub":"running","description":"\q"},)"
        "\n"
        R"( {"unit":"ssh.service","load":"loaded","active":"active","sub":"running","description":"SSH"})"
        "\n]";
    EXPECT_EQ(platform::services_from_systemctl(units, "[]"),
              ordered_json::array({
                  service("bytes", "caf\uFFFD [x], {y}", "Running", "Manual"),
                  service("lone", "a\uFFFDb\uFFFD", "Running", "Manual"),
                  service("pair", "\U0001F600", "Running", "Manual"),
                  service("ssh", "SSH", "Running", "Manual"),
              }));
}

// The fake systemctl answers by its first argument. If it fails altogether, the script still exits
// with 0 and prints nothing; if only the unit files fail, the service is kept with start type
// Manual.
TEST(ServicesScript, PrintsWhatGetServicePrints) {
    const struct {
        std::string systemctl;
        std::string expected;
    } cases[] = {
        {"echo 'System has not been booted with systemd as init system (PID 1).' >&2; exit 1", ""},
        {R"(case "$1" in list-units) echo '[]' ;; *) echo '[]' ;; esac)", ""},
        {R"(case "$1" in list-units) echo '[{"unit":"a.service","active":"active","sub":"running","description":"A"}]' ;; *) exit 1 ;; esac)",
         R"({"Name":"a","DisplayName":"A","Status":"Running","StartType":"Manual"})"},
    };
    for (const auto& c : cases) {
        const test_support::PathScript systemctl("systemctl", c.systemctl);
        const auto result = platform::run_services_script();
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.out, c.expected) << c.systemctl;
    }
}

// PowerShell's pipeline unrolls lists: an empty one prints nothing and a single item loses its
// brackets.
TEST(ConvertToJson, WritesListsTheWayPowerShellDoes) {
    EXPECT_EQ(platform::convert_to_json(ordered_json::array()), "");
    EXPECT_EQ(platform::convert_to_json(ordered_json::array({5})), "5");
    EXPECT_EQ(platform::convert_to_json(ordered_json::array({5, 6})), "[5,6]");
}

}  // namespace

/*
 * Calls the System Monitor's request bodies with the address of another panel app and checks that
 * each answers the gate's refusal. Doubles stand where a body would act: a signaller that counts,
 * scripts that leave a file, and a GPU reader that counts its samples. A refusal alone would not
 * show that a body held back, so the counters and the file are checked after the calls. One call
 * on the System Monitor's own address closes the test.
 */
#include "system_monitor/panel_gate.hpp"

#include "machine_fixture.hpp"
#include "support/fixture_tree.hpp"
#include "support/path_script.hpp"
#include "system_monitor/gpu_cache.hpp"
#include "system_monitor/process_kill.hpp"
#include "system_monitor/process_list.hpp"
#include "system_monitor/process_priority.hpp"
#include "system_monitor/program_run.hpp"
#include "system_monitor/script_lists.hpp"
#include "system_monitor/snapshot.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>

namespace {

using Answer = std::expected<nlohmann::json, std::string>;

constexpr std::string_view kTerminalBuild = "https://panel.tolvi.test/app/terminal?standalone=1";

// In another panel app's build every body answers the gate's refusal and does nothing else:
// no process is signalled, no program runs, the GPU sampler stays off.
TEST(SystemMonitorGate, EveryBodyRefusesInAnotherAppsBuild) {
    test_support::FixtureTree tree{"proc-kill"};
    MachineFixture machine;
    const auto state = machine.build(tree.root());
    // Either script leaves a file named ran in its own folder, so a started program shows on disk.
    const test_support::PathScript programs("powershell", "touch \"$(dirname \"$0\")/ran\"");
    programs.add("cmd", "touch \"$(dirname \"$0\")/ran\"");
    // Lives as long as a sampler thread might, as the other caches' tests keep theirs.
    static std::atomic<int> samples{0};
    static auto* cache = new sysmon::GpuCache(
        [](std::uint64_t) {
            // The reader captures nothing and counts into a static, so a late sample cannot touch
            // a local that is gone.
            ++samples;
            return nlohmann::json::object();
        },
        std::chrono::milliseconds(10));
    int signalled = 0;
    const sysmon::Signaller signaller = [&signalled](const sysmon::ProcessEntry&) {
        ++signalled;
        return true;
    };

    // Each row binds one body's own arguments and leaves only the address open, so one loop puts
    // the same address to them all.
    const struct {
        const char* body;
        std::function<Answer(std::string_view)> call;
    } bodies[] = {
        {"snapshot", [&](std::string_view url) { return sysmon::build_snapshot(*state, url); }},
        {"processes", [&](std::string_view url) { return sysmon::process_list(*state, url); }},
        {"kill", [&](std::string_view url) { return sysmon::sysmon_kill(*state, 100, true, signaller, url); }},
        {"priority", [](std::string_view url) { return sysmon::sysmon_priority(100, "high", 40, url); }},
        {"gpus", [&](std::string_view url) { return sysmon::sysmon_gpus(*state, *cache, url); }},
        {"services", [](std::string_view url) { return sysmon::sysmon_services(url); }},
        {"startup", [](std::string_view url) { return sysmon::sysmon_startup(url); }},
        {"app windows", [](std::string_view url) { return sysmon::sysmon_app_windows(url); }},
        {"run", [](std::string_view url) { return sysmon::sysmon_run("xterm", url); }},
    };
    for (const auto& body : bodies) {
        EXPECT_EQ(body.call(kTerminalBuild), std::unexpected(std::string(sysmon::kPanelApp.refusal))) << body.body;
    }
    EXPECT_EQ(signalled, 0);
    EXPECT_FALSE(cache->sampling());
    EXPECT_EQ(samples, 0);
    EXPECT_FALSE(std::filesystem::exists(programs.folder() + "/ran"));

    // The same calls on the System Monitor's address reach the bodies.
    EXPECT_TRUE(sysmon::sysmon_kill(*state, 100, false, signaller, "https://h/app/system-monitor"));
    // With tree false the list is pid 100 alone, so the count goes from 0 to 1, which shows that
    // the signaller worked during the refusals too.
    EXPECT_EQ(signalled, 1);
}

}  // namespace

/*
 * Checks the machine state when it is built and the CPU figures when they are read again. The
 * first tests build a state from a fixture folder and look at it through its lock, or register it
 * for a page address. The later ones call the refresh functions directly and rewrite files of a
 * copied tree between calls, because usage comes from the difference between two readings.
 */
#include "system_monitor/machine_state.hpp"

#include "machine_fixture.hpp"
#include "support/fixture_tree.hpp"

#include <gtest/gtest.h>

namespace {

TEST(BuildMachineState, ReadsTheFixtureMachineOnce) {
    test_support::FixtureTree tree("proc-basic");
    MachineFixture fixture;
    const auto state = fixture.build(tree.root());
    auto machine = state->guarded.lock();
    ASSERT_TRUE(machine);
    // The first star reaches the guard and the second the machine behind it. The lock is held by
    // machine until the test ends, so the reference stays valid.
    const sysmon::Machine& m = **machine;

    ASSERT_EQ(m.system.cpu.cpus.size(), 2u);
    EXPECT_EQ(m.system.cpu.cpus[0].brand, "Fixture CPU @ 2.40GHz");
    EXPECT_EQ(m.system.cpu.mhz, 3100u);
    // The second reading follows the first at once, so no time has passed for the CPUs.
    EXPECT_EQ(m.system.cpu.usage, 0.0f);
    // The fixture gives the memory in kB, and the state keeps bytes.
    EXPECT_EQ(m.system.memory.total, 16000000ull * 1024);
    EXPECT_EQ(m.system.boot_time, 1700000000u);
    EXPECT_EQ(m.system.processes.entries.size(), 7u);

    ASSERT_EQ(m.networks.size(), 3u);
    EXPECT_EQ(m.networks[1].name, "eth0");
    EXPECT_EQ(m.networks[1].current.rx, 500000u);
    // Current and previous are equal right after building, so a rate taken from them starts at 0
    // and not at the full counter.
    EXPECT_EQ(m.networks[1].previous.rx, 500000u);
    ASSERT_EQ(m.disks.size(), 2u);
    EXPECT_EQ(m.last_sample, fixture.now);
}

TEST(RegisterMachineState, OnlyForTheSystemMonitorAddress) {
    // The path decides: a query behind it does not matter, but upper and lower case do.
    const struct {
        const char* url;
        bool registered;
    } cases[] = {
        {"https://panel.tolvi.test/app/system-monitor?standalone=1", true},
        {"https://panel.tolvi.test/app/terminal", false},
        {"https://panel.tolvi.test/app/System-Monitor", false},
    };
    for (const auto& c : cases) {
        framework::App app;
        sysmon::register_machine_state(app, c.url);
        EXPECT_EQ(app.states().get<sysmon::MachineState>() != nullptr, c.registered) << c.url;
    }
}

TEST(BuildMachineState, NothingReadableGivesAnEmptyState) {
    MachineFixture fixture;
    // Used in place without a copy, since this test changes no file. Missing files give empty
    // lists and a state that can still be locked, not a failure.
    const auto state = fixture.build(TL_SOURCE_DIR "/tests/fixtures/proc-thermal");
    auto machine = state->guarded.lock();
    ASSERT_TRUE(machine);
    EXPECT_TRUE((*machine)->system.cpu.cpus.empty());
    EXPECT_TRUE((*machine)->system.processes.entries.empty());
    EXPECT_TRUE((*machine)->networks.empty());
    EXPECT_TRUE((*machine)->disks.empty());
}

TEST(RefreshCpu, AnOfflineCpuKeepsItsLastFigure) {
    test_support::FixtureTree tree("proc-basic");
    sysmon::CpuFigures cpu;
    // The first reading is the base that the next one is compared with.
    sysmon::refresh_cpu(cpu, tree.root());
    tree.write("proc/stat",
               "cpu  1000 0 500 8100 500 0 0 0 0 0\ncpu0 600 0 200 3900 300 0 0 0 0 0\n"
               "cpu1 400 0 400 4100 200 0 0 0 0 0\n");
    sysmon::refresh_cpu(cpu, tree.root());
    EXPECT_EQ(cpu.cpus[1].usage, 100.0f);
    // The total comes from the "cpu" line and is no average of the cores, which could not be 0
    // with the second core at 100.
    EXPECT_EQ(cpu.usage, 0.0f);
    // The line of cpu1 is gone, as for a CPU taken offline. For cpu0 only the idle count grows,
    // from 3900 to 4000, so its usage is 0.
    tree.write("proc/stat", "cpu  1000 0 500 8200 500 0 0 0 0 0\ncpu0 600 0 200 4000 300 0 0 0 0 0\n");
    sysmon::refresh_cpu(cpu, tree.root());
    EXPECT_EQ(cpu.cpus[0].usage, 0.0f);
    EXPECT_EQ(cpu.cpus[1].usage, 100.0f);
}

}  // namespace

namespace {

TEST(PhysicalCores, CountedAgainWhenTheOnlineListChanges) {
    test_support::FixtureTree tree("proc-basic");
    tree.write("sys/devices/system/cpu/online", "0-1\n");
    sysmon::CpuFigures cpu;
    EXPECT_EQ(sysmon::physical_cores(cpu, tree.root()), 1u);
    tree.write("sys/devices/system/cpu/cpu1/topology/core_id", "1\n");
    // The core id has changed but the online list has not, so the count kept in cpu is answered
    // again.
    EXPECT_EQ(sysmon::physical_cores(cpu, tree.root()), 1u);
    tree.write("sys/devices/system/cpu/online", "0-2\n");
    // The new online list makes the function read the topology again, and now the changed core id
    // counts as a second core.
    EXPECT_EQ(sysmon::physical_cores(cpu, tree.root()), 2u);
}

}  // namespace

#include "system_monitor/snapshot.hpp"

#include "machine_fixture.hpp"
#include "support/fixture_tree.hpp"
#include "support/snapshot_keys.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <limits>

namespace {

using nlohmann::json;

TEST(PerSecond, DifferenceOverTheInterval) {
    struct Case {
        std::uint64_t previous, current;
        double seconds;
        std::uint64_t rate;
    };
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    const Case cases[] = {
        {100, 1100, 2.0, 500},  {100, 101, 0.001, 1000},  // the shortest interval
        {100, 1100, 3.0, 333},                            // truncated
        {500, 100, 1.0, 0},                               // a counter that went back
        {0, kMax, 0.001, kMax},                           // beyond the range
        {5, 5, 1.0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sysmon::per_second(c.previous, c.current, c.seconds), c.rate) << c.previous << " " << c.current;
    }
    EXPECT_EQ(sysmon::per_second(0, 10, std::numeric_limits<double>::quiet_NaN()), 0u);
    EXPECT_EQ(sysmon::per_second(0, 10, -1.0), 0u);
}

TEST(IsVirtualInterface, VethernetPrefixOrLoopbackAnywhere) {
    const std::pair<std::string, bool> cases[] = {
        {"vEthernet (x)", true}, {"My LOOPBACK", true}, {"Loopback Pseudo-Interface 1", true},
        {"vethernet0", false},   {"lo", false},         {"eth0", false},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(sysmon::is_virtual_interface(name), expected) << name;
    }
}

TEST(NetworkRecord, SoftwareDevicesAreVirtualWhateverTheirName) {
    sysmon::NetworkEntry ifb{"ifb0", {}, {}, true};
    EXPECT_EQ(sysmon::network_record(ifb, 1.0)["virtual"], true);
    ifb.software = false;
    EXPECT_EQ(sysmon::network_record(ifb, 1.0)["virtual"], false);
}

TEST(CpuMhz, FirstCpuElseTheTruncatedAverage) {
    sysmon::CpuFigures cpu;
    EXPECT_EQ(sysmon::cpu_mhz(cpu), 0u);
    cpu.cpus = {{0, 2400, ""}, {0, 2401, ""}};
    EXPECT_EQ(sysmon::cpu_mhz(cpu), 2400u);
    cpu.mhz = 3000;
    EXPECT_EQ(sysmon::cpu_mhz(cpu), 3000u);
}

TEST(ArchWord, KernelMachineNames) {
    const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
        {"x86_64", "x86_64"},      {"i686", "x86"},         {"i386", "x86"},    {"aarch64", "arm64"},
        {"armv7l", "arm"},         {"ppc64le", "powerpc"},  {"mips64", "mips"}, {"ia64", "ia64"},
        {"riscv64", std::nullopt}, {"s390x", std::nullopt},
    };
    for (const auto& [machine, word] : cases) {
        EXPECT_EQ(sysmon::arch_word(machine), word) << machine;
    }
}

TEST(OsRecord, LinuxFactsAndFallbacks) {
    platform::OsFacts facts;
    facts.pretty_name = "Debian GNU/Linux 12 (bookworm)";
    facts.version_id = "12";
    facts.kernel_release = "6.1.0-18-amd64";
    facts.machine = "x86_64";
    facts.host = "box";
    EXPECT_EQ(sysmon::os_record(facts, 100.9, 1000), json::parse(R"J({"arch":"x86_64","boot":900,"host":"box",
        "kernel":"6.1.0-18-amd64","long":"Debian GNU/Linux 12 (bookworm)","name":"Linux","uptime":100,
        "version":"12 (6.1.0-18-amd64)"})J"));

    platform::OsFacts unreadable;
    unreadable.host = "bad\xff";
    EXPECT_EQ(sysmon::os_record(unreadable, std::nullopt, -5), json::parse(R"J({"arch":null,"boot":0,"host":null,
        "kernel":null,"long":null,"name":"Linux","uptime":0,"version":"0 ()"})J"));
}

class SnapshotTest : public ::testing::Test {
protected:
    test_support::FixtureTree tree{"proc-basic"};
    MachineFixture fixture;
    std::shared_ptr<sysmon::MachineState> state = fixture.build(tree.root());

    json snapshot() {
        auto answer = sysmon::build_snapshot(*state);
        EXPECT_TRUE(answer) << answer.error();
        return answer ? *answer : json();
    }

    static std::string net_dev(std::uint64_t eth0_rx, std::uint64_t eth0_tx) {
        return "Inter-| Receive | Transmit\n face |bytes|bytes\n"
               "    lo: 1000 10 0 0 0 0 0 0 1000 10 0 0 0 0 0 0\n"
               "  eth0: " +
               std::to_string(eth0_rx) + " 1 0 0 0 0 0 0 " + std::to_string(eth0_tx) + " 1 0 0 0 0 0 0\n";
    }
};

TEST_F(SnapshotTest, FiguresOfTheFixtureMachine) {
    tree.write("proc/stat",
               "cpu  1100 0 500 8000 500 0 0 0 0 0\ncpu0 700 0 200 3900 300 0 0 0 0 0\n"
               "cpu1 400 0 300 4100 200 0 0 0 0 0\nbtime 1700000000\n");
    const json s = snapshot();
    const json cpu = s["cpu"];
    EXPECT_EQ(cpu["brand"], "Fixture CPU @ 2.40GHz");
    EXPECT_EQ(cpu["logical"], 2);
    EXPECT_EQ(cpu["mhz"], 3100);
    EXPECT_EQ(cpu["physical"], 1);
    EXPECT_EQ(cpu["usage"], static_cast<double>(static_cast<float>(100.0)));
    EXPECT_EQ(cpu["cores"], json::parse(R"J([{"mhz":3100,"usage":100.0},{"mhz":2401,"usage":0.0}])J"));
    EXPECT_EQ(s["memory"], json::parse(R"J({"available":6144000000,"swap_total":2048000000,"swap_used":512000000,
        "total":16384000000,"used":10240000000})J"));
    EXPECT_EQ(s["load"], json::parse("[0.5,0.25,0.1]"));
    EXPECT_EQ(s["processes"], 7);
    EXPECT_EQ(s["disks"], json::parse(R"J([
        {"free":400,"fs":"ext4","kind":"HDD","mount":"/","name":"root disk","removable":false,"total":1000},
        {"free":32,"fs":"vfat","kind":"SSD","mount":"/media/usb stick","name":"","removable":true,"total":64}])J"));
    EXPECT_EQ(s["temps"][0], json({{"c", static_cast<double>(29850.0f / 1000.0f)},
                                   {"critical", 100.0},
                                   {"label", "coretemp Package id 0"}}));
    EXPECT_TRUE(s["temps"][1]["critical"].is_null());
    EXPECT_EQ(s["os"]["long"], "Fixture Linux 12 (test)");
    EXPECT_EQ(s["os"]["boot"], 1700005000 - 5000);
    EXPECT_EQ(s["networks"][2], json::parse(R"J({"name":"vEthernet (x)","rx_per_s":0,"rx_total":7,"tx_per_s":0,
        "tx_total":9,"virtual":true})J"));
}

TEST_F(SnapshotTest, NetworkRatesOverTheIntervalSinceThePreviousSnapshot) {
    // The first interval runs from construction.
    fixture.now += std::chrono::seconds(2);
    tree.write("proc/net/dev", net_dev(500000 + 2000, 20000 + 10));
    json s = snapshot();
    EXPECT_EQ(s["networks"][1]["rx_per_s"], 1000);
    EXPECT_EQ(s["networks"][1]["tx_per_s"], 5);
    EXPECT_EQ(s["networks"][1]["rx_total"], 502000);

    // Shorter than a millisecond counts as one.
    tree.write("proc/net/dev", net_dev(502000 + 3, 20010));
    s = snapshot();
    EXPECT_EQ(s["networks"][1]["rx_per_s"], 3000);

    // An interface that went away repeats its last difference over the new interval.
    tree.write("proc/net/dev", "Inter-| Receive | Transmit\n face |bytes|bytes\n");
    fixture.now += std::chrono::seconds(3);
    s = snapshot();
    EXPECT_EQ(s["networks"][1]["rx_per_s"], 1);
    EXPECT_EQ(s["networks"][1]["rx_total"], 502003);

    // A counter that ran back (an adapter reset) gives 0.
    tree.write("proc/net/dev", net_dev(10, 20010));
    fixture.now += std::chrono::seconds(1);
    s = snapshot();
    EXPECT_EQ(s["networks"][1]["rx_per_s"], 0);
}

TEST_F(SnapshotTest, AnUnreadableVolumeKeepsItsLastFigures) {
    fixture.spaces["/"] = platform::VolumeSpace{1000, 300};
    EXPECT_EQ(snapshot()["disks"][0]["free"], 300);
    fixture.spaces["/"] = std::nullopt;
    const json disk = snapshot()["disks"][0];
    EXPECT_EQ(disk["free"], 300);
    EXPECT_EQ(disk["total"], 1000);
}

TEST_F(SnapshotTest, BrandAndFrequenciesAreReadOnceAtConstruction) {
    tree.remove("proc/cpuinfo");
    tree.remove("sys/devices/system/cpu/cpu0/cpufreq");
    const json cpu = snapshot()["cpu"];
    EXPECT_EQ(cpu["brand"], "Fixture CPU @ 2.40GHz");
    EXPECT_EQ(cpu["mhz"], 3100);
    EXPECT_EQ(cpu["cores"][1]["mhz"], 2401);
}

TEST_F(SnapshotTest, ProcessCountLagsUntilTheNextProcessRefresh) {
    tree.remove("proc/1");
    EXPECT_EQ(snapshot()["processes"], 7);
}

TEST_F(SnapshotTest, BrokenLockAnswersBusy) {
    state->guarded.poison_for_test();
    EXPECT_EQ(sysmon::build_snapshot(*state), std::unexpected(std::string("busy")));
}

TEST(SnapshotOnThisMachine, HasEveryKeyAndSaneFigures) {
    const auto state = sysmon::build_machine_state();
    const auto answer = sysmon::build_snapshot(*state);
    ASSERT_TRUE(answer);
    const json& s = *answer;
    std::vector<std::string> keys;
    for (const auto& [key, value] : s.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, test_support::snapshot_keys());
    EXPECT_EQ(s["cpu"]["logical"].get<long>(), ::sysconf(_SC_NPROCESSORS_ONLN));
    EXPECT_GT(s["memory"]["total"].get<std::uint64_t>(), s["memory"]["available"].get<std::uint64_t>());
    EXPECT_GT(s["processes"].get<std::uint64_t>(), 0u);
    EXPECT_GT(s["os"]["uptime"].get<std::uint64_t>(), 0u);
}

}  // namespace

#include "platform/system_figures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

const std::string kFixture = TL_SOURCE_DIR "/tests/fixtures/proc-basic";

TEST(ParseProcStat, SumsTicksAndCountsIowaitAsIdle) {
    const auto stat = platform::parse_proc_stat(
        "cpu  10 1 5 100 20 2 3 4 50 50\ncpu0 10 1 5 100 20 2 3 4 0 0\ncpu3 1 1 1 1\nbtime 1234\n");
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->all.total, 145u);
    EXPECT_EQ(stat->all.idle, 120u);
    EXPECT_EQ(stat->cpu_numbers, (std::vector<std::uint32_t>{0, 3}));
    EXPECT_EQ(stat->cpus[1].total, 4u);
    EXPECT_EQ(stat->boot_time, 1234u);
    EXPECT_FALSE(platform::parse_proc_stat("cpu0 1 2 3 4\n"));
    EXPECT_FALSE(platform::parse_proc_stat("cpu 1 2\n"));
}

TEST(ParseMeminfo, GivesBytesAndSwapUse) {
    const auto memory = platform::parse_meminfo(
        "MemTotal: 1000 kB\nMemFree: 100 kB\nMemAvailable: 400 kB\nSwapTotal: 50 kB\nSwapFree: 20 kB\n");
    ASSERT_TRUE(memory);
    EXPECT_EQ(memory->total, 1024000u);
    EXPECT_EQ(memory->available, 409600u);
    EXPECT_EQ(memory->swap_total, 51200u);
    EXPECT_EQ(memory->swap_used, 30720u);
    EXPECT_EQ(platform::parse_meminfo("MemTotal: 1000 kB\nMemFree: 100 kB\n")->available, 102400u);
    EXPECT_EQ(platform::parse_meminfo("MemTotal: 18446744073709551615 kB\n")->total, UINT64_MAX);
    EXPECT_FALSE(platform::parse_meminfo("MemFree: 100 kB\n"));
}

TEST(ParseSmallFiles, LoadUptimeAndOsRelease) {
    EXPECT_EQ(platform::parse_loadavg("0.50 1.25 2.00 1/100 77\n"), (std::array<double, 3>{0.5, 1.25, 2.0}));
    EXPECT_FALSE(platform::parse_loadavg("0.50 x 2.00\n"));
    EXPECT_EQ(platform::parse_uptime("12.75 40.00\n"), 12.75);
    EXPECT_FALSE(platform::parse_uptime("-1 2\n"));

    const std::string release = "NAME=\"Deb \\\"ian\\\"\"\nVERSION_ID='12'\nID=debian\nPRETTY_NAME_X=no\n";
    EXPECT_EQ(platform::os_release_value(release, "NAME"), "Deb \"ian\"");
    EXPECT_EQ(platform::os_release_value(release, "VERSION_ID"), "12");
    EXPECT_EQ(platform::os_release_value(release, "ID"), "debian");
    EXPECT_FALSE(platform::os_release_value(release, "PRETTY_NAME"));
}

TEST(ParseCpuinfo, BrandAndFrequencyPerProcessor) {
    const auto cpus = platform::parse_cpuinfo(
        "processor\t: 1\nmodel name\t: B\ncpu MHz\t\t: 1200.9\n\nprocessor\t: 0\nmodel name\t: A\n\n"
        "processor\t: 2\n\nHardware\t: Board X\n");
    ASSERT_EQ(cpus.size(), 3u);
    EXPECT_EQ(cpus[0].brand, "A");
    EXPECT_EQ(cpus[0].mhz, 0u);
    EXPECT_EQ(cpus[1].brand, "B");
    EXPECT_EQ(cpus[1].mhz, 1200u);
    EXPECT_EQ(cpus[2].brand, "Board X");
}

TEST(ReadFixture, CpuFactsPreferCpufreq) {
    const auto facts = platform::read_cpu_facts(kFixture, {0, 1, 5});
    ASSERT_EQ(facts.size(), 3u);
    EXPECT_EQ(facts[0].mhz, 3100u);
    EXPECT_EQ(facts[1].mhz, 2401u);
    EXPECT_EQ(facts[2].mhz, 0u);
    EXPECT_EQ(facts[2].brand, "Fixture CPU @ 2.40GHz");
}

TEST(ReadFixture, PhysicalCoresAreDistinctPairs) {
    EXPECT_EQ(platform::read_physical_cores(kFixture), 1u);
    EXPECT_FALSE(platform::read_physical_cores(TL_SOURCE_DIR "/tests/fixtures/proc-thermal"));
}

TEST(ReadFixture, OsFacts) {
    const auto facts = platform::read_os_facts(kFixture);
    EXPECT_EQ(facts.name, "Fixture Linux");
    EXPECT_EQ(facts.pretty_name, "Fixture Linux 12 (test)");
    EXPECT_EQ(facts.version_id, "12");
    EXPECT_EQ(facts.kernel_release, "6.1.0-fixture-amd64");
    EXPECT_EQ(facts.host, "fixture-host");
    EXPECT_EQ(facts.machine, "x86_64");
}

}  // namespace

/*
 * Checks how interface counters are read, first from the text of /proc/net/dev and then from whole
 * folder trees given as the root. The tree tests add sysfs, from which the reader tells software
 * devices from hardware ones. Interfaces must keep the order of the text throughout, since the
 * expectations go by index.
 */
#include "platform/network_interfaces.hpp"

#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ParseNetDev, ReadsEveryInterfaceInOrder) {
    // The second interface has no blank after its colon, and "bad" has too few figures and must be
    // dropped without ending the read. Received bytes are the first figure and sent bytes the
    // ninth, so enp0s31f6 gives 12 and 34.
    const auto interfaces = platform::parse_net_dev(
        "Inter-|   Receive                            |  Transmit\n"
        " face |bytes    packets errs drop fifo frame compressed multicast|bytes packets\n"
        "    lo:    3267      29    0    0    0     0          0         0     3268      29    0    0    0     0       0          0\n"
        "enp0s31f6:12 1 0 0 0 0 0 0 34 1 0 0 0 0 0 0\n"
        "  bad: 1 2 3\n"
        "  eth0: 18446744073709551615 1 0 0 0 0 0 0 7 1 0 0 0 0 0 0\n");
    ASSERT_EQ(interfaces.size(), 3u);
    EXPECT_EQ(interfaces[0].name, "lo");
    EXPECT_EQ(interfaces[0].rx_bytes, 3267u);
    EXPECT_EQ(interfaces[0].tx_bytes, 3268u);
    EXPECT_EQ(interfaces[1].name, "enp0s31f6");
    EXPECT_EQ(interfaces[1].tx_bytes, 34u);
    EXPECT_EQ(interfaces[2].rx_bytes, UINT64_MAX);
}

TEST(ReadInterfaceCounters, FixtureAndMissingFile) {
    const auto interfaces = platform::read_interface_counters(TL_SOURCE_DIR "/tests/fixtures/proc-basic");
    ASSERT_TRUE(interfaces);
    ASSERT_EQ(interfaces->size(), 3u);
    // A name may hold blanks and parentheses, so it runs up to the colon.
    EXPECT_EQ((*interfaces)[2].name, "vEthernet (x)");
    EXPECT_FALSE(platform::read_interface_counters(TL_SOURCE_DIR "/tests/fixtures/proc-thermal"));
}

TEST(ReadInterfaceCounters, SoftwareDevicesByTheirSysfsPlace) {
    test_support::TempFolder tree;
    tree.write("proc/net/dev",
               "lo: 1 0 0 0 0 0 0 0 2 0 0 0 0 0 0 0\n"
               "eth0: 1 0 0 0 0 0 0 0 2 0 0 0 0 0 0 0\n"
               "ifb0: 1 0 0 0 0 0 0 0 2 0 0 0 0 0 0 0\n"
               "wg0: 1 0 0 0 0 0 0 0 2 0 0 0 0 0 0 0\n");
    // The link targets must exist as real folders for the links below to resolve.
    for (const char* device :
         {"devices/virtual/net/lo", "devices/virtual/net/ifb0", "devices/pci0000:00/0000:00:1f.6/net/eth0"}) {
        std::filesystem::create_directories(tree.path(std::string("sys/") + device));
    }
    // The target is relative to sys/class/net, so two steps up lead to sys.
    tree.link("sys/class/net/lo", "../../devices/virtual/net/lo");
    tree.link("sys/class/net/ifb0", "../../devices/virtual/net/ifb0");
    tree.link("sys/class/net/eth0", "../../devices/pci0000:00/0000:00:1f.6/net/eth0");
    // wg0 has no sysfs entry (a reading from another namespace): not marked.

    const auto interfaces = platform::read_interface_counters(tree.root());
    ASSERT_TRUE(interfaces);
    ASSERT_EQ(interfaces->size(), 4u);
    // In file order: lo, eth0, ifb0, wg0. Only the two links that lead into devices/virtual are
    // marked.
    const bool expected[] = {true, false, true, false};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((*interfaces)[i].software, expected[i]) << (*interfaces)[i].name;
    }
}

}  // namespace

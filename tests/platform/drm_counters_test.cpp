/*
 * Builds a small copy of the sysfs and proc trees in a temporary folder and checks the figures
 * that DrmCounters derives from it. A sample carries three lists: "v" for the adapters, "e" for
 * engine use and "m" for adapter memory. Engine use is a difference between two samples, so the
 * main test samples once, rewrites the clients' totals and samples again one second later. The
 * expected arrays also fix the order of the rows.
 */
#include "platform/linux/drm_counters.hpp"

#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

using nlohmann::ordered_json;

namespace {

// Sample times are in nanoseconds, the same unit as the engine totals, so 400000000 ns of work in
// one second makes 40 percent.
constexpr std::uint64_t kSecond = 1000000000;

// Writes what identifies a card: its driver, PCI id and slot in uevent, and its power state, which
// is active unless the caller says otherwise.
void add_card(const test_support::TempFolder& tree, const std::string& card, const std::string& slot,
              const std::string& driver, const std::string& pci_id, const std::string& runtime_status = "active") {
    const std::string device = "sys/class/drm/" + card + "/device/";
    tree.write(device + "uevent", "DRIVER=" + driver + "\nPCI_CLASS=30000\nPCI_ID=" + pci_id +
                                      "\nPCI_SLOT_NAME=" + slot + "\nMODALIAS=pci:v0\n");
    tree.write(device + "power/runtime_status", runtime_status + "\n");
}

// Gives a process one open descriptor on a render node, with the matching fdinfo text. Calling it
// again with the same pid and fd replaces the totals, which is how a test lets time pass for a
// client.
void add_client(const test_support::TempFolder& tree, int pid, int fd, const std::string& slot, int client,
                const std::string& engines) {
    const std::string process = "proc/" + std::to_string(pid) + "/";
    tree.link(process + "fd/" + std::to_string(fd), "/dev/dri/renderD128");
    tree.write(process + "fdinfo/" + std::to_string(fd),
               "pos:\t0\nflags:\t02100002\ndrm-driver:\ti915\ndrm-client-id:\t" + std::to_string(client) +
                   "\ndrm-pdev:\t" + slot + "\n" + engines);
}

// The video engine has a capacity of 2, so its share is halved: 500000000 ns in one second is 25
// percent, not 50. The engine named odd stays at zero and has no known word.
std::string busy(std::uint64_t render_ns, std::uint64_t video_ns = 0) {
    return "drm-engine-render:\t" + std::to_string(render_ns) + " ns\ndrm-engine-video:\t" + std::to_string(video_ns) +
           " ns\ndrm-engine-capacity-video:\t2\ndrm-engine-odd:\t0 ns\n";
}

ordered_json row(const std::string& name, double figure) {
    return {{"Name", name}, {"UtilizationPercentage", figure}};
}

TEST(GpuEngineWord, NamesTheKernelEngines) {
    // The last pair shows that an engine without a word of its own keeps its kernel name.
    const struct {
        const char* engine;
        const char* word;
    } cases[] = {{"gfx", "3D"},          {"render", "3D"},         {"copy", "Copy"},
                 {"dma", "Copy"},        {"video", "VideoDecode"}, {"dec", "VideoDecode"},
                 {"vcn", "VideoDecode"}, {"enc", "VideoEncode"},   {"video-enhance", "VideoProcessing"},
                 {"compute", "Compute"}, {"jpeg", "jpeg"}};
    for (const auto& c : cases) {
        EXPECT_EQ(platform::gpu_engine_word(c.engine), c.word);
    }
}

TEST(PciDeviceName, FindsTheDeviceUnderItsVendor) {
    const std::string ids =
        "# comment\n8086  Intel Corporation\n\t9a49  TigerLake-LP GT2 [Iris Xe Graphics]\n"
        "\t\t1028 0a1f  Subsystem\n10de  NVIDIA Corporation\n\t9a49  Not this one\n";
    // Device 9a49 stands under both vendors, so the search must stay within the block of the
    // vendor asked for. The subsystem line, with two tabs, is not a device.
    EXPECT_EQ(platform::pci_device_name(ids, 0x8086, 0x9a49), "TigerLake-LP GT2 [Iris Xe Graphics]");
    EXPECT_EQ(platform::pci_device_name(ids, 0x8086, 0x1234), std::nullopt);
    EXPECT_EQ(platform::pci_device_name(ids, 0x1002, 0x9a49), std::nullopt);
}

TEST(DrmCounters, MeasuresEngineTimeSinceTheLastSample) {
    test_support::TempFolder tree;
    add_card(tree, "card0", "0000:00:02.0", "i915", "8086:9A49");
    // Neither this suspended card nor the nvidia one below may appear in the adapter list expected
    // further down.
    add_card(tree, "card1", "0000:03:00.0", "amdgpu", "1002:73BF", "suspended");
    add_card(tree, "card2", "0000:01:00.0", "nvidia", "10DE:2204");
    // A connector sits beside the cards in the same folder and must not be taken for one.
    tree.write("sys/class/drm/card0-HDMI-A-1/status", "connected\n");
    tree.write("sys/module/i915/version", "1.6\n");
    tree.write("ids", "8086  Intel Corporation\n\t9a49  Iris Xe\n");
    // Two descriptors of client 7 carry the same totals and count once.
    add_client(tree, 100, 3, "0000:00:02.0", 7, busy(0));
    add_client(tree, 100, 4, "0000:00:02.0", 7, busy(0));
    add_client(tree, 200, 5, "0000:00:02.0", 8, busy(1000));
    // A descriptor that points to an ordinary file and has no fdinfo adds no client.
    tree.link("proc/200/fd/6", "/home/user/notes.txt");

    platform::DrmCounters counters(tree.root(), tree.path("ids"));
    // With no earlier sample there is nothing to subtract from, so the shares must be 0, even for
    // client 8, whose total already stands at 1000 ns.
    const auto first = counters.sample(10 * kSecond);
    EXPECT_EQ(first["v"], ordered_json::array({{{"Name", "Iris Xe"},
                                                {"DriverVersion", "i915 1.6"},
                                                {"DriverDate", nullptr},
                                                {"AdapterRAM", nullptr},
                                                {"PNPDeviceID", "0000:00:02.0"}}}));
    for (const auto& engine : first["e"]) {
        EXPECT_EQ(engine["UtilizationPercentage"], 0.0) << engine;
    }

    // Both descriptors of client 7 move to the same totals. Counting each of them would give 80
    // percent for 3D instead of 40.
    add_client(tree, 100, 3, "0000:00:02.0", 7, busy(400000000, 500000000));
    add_client(tree, 100, 4, "0000:00:02.0", 7, busy(400000000, 500000000));
    // The total rises from 1000 to 500001000 ns, a gain of 500000000 ns in one second, hence 50
    // percent. Using the total itself would come out slightly higher.
    add_client(tree, 200, 5, "0000:00:02.0", 8, busy(500001000));
    const auto second = counters.sample(11 * kSecond);
    const std::string slot = "_luid_0000:00:02.0_phys_0_eng_0_engtype_";
    // The adapter rows stay at 0 while the work is booked to the processes. The process rows
    // follow the raw engine names (odd, render, video), which is why odd comes before 3D.
    EXPECT_EQ(second["e"], ordered_json::array({
                               row("adapter" + slot + "3D", 0),
                               row("adapter" + slot + "VideoDecode", 0),
                               row("adapter" + slot + "odd", 0),
                               row("pid_100" + slot + "odd", 0),
                               row("pid_100" + slot + "3D", 40),
                               row("pid_100" + slot + "VideoDecode", 25),
                               row("pid_200" + slot + "odd", 0),
                               row("pid_200" + slot + "3D", 50),
                               row("pid_200" + slot + "VideoDecode", 0),
                           }));
    // No mem_info files were written for this card, so it gets no memory row.
    EXPECT_TRUE(second["m"].empty());
}

TEST(DrmCounters, ReadsAdapterMemoryAndListsIdleCards) {
    test_support::TempFolder tree;
    add_card(tree, "card0", "0000:03:00.0", "amdgpu", "1002:73BF");
    const std::string device = "sys/class/drm/card0/device/";
    tree.write(device + "mem_info_vram_used", "1024\n");
    tree.write(device + "mem_info_vram_total", "8589934592\n");
    tree.write(device + "mem_info_gtt_used", "2048\n");
    // The id database does not exist here, which must cost only the adapter's name.
    platform::DrmCounters counters(tree.root(), tree.path("missing-ids"));
    const auto sample = counters.sample(kSecond);
    // A card without clients still gets one 3D row at zero, so it remains visible in the list.
    EXPECT_EQ(sample["e"], ordered_json::array({row("adapter_luid_0000:03:00.0_phys_0_eng_0_engtype_3D", 0)}));
    EXPECT_EQ(
        sample["m"],
        ordered_json::array({{{"Name", "luid_0000:03:00.0_phys_0"}, {"DedicatedUsage", 1024}, {"SharedUsage", 2048}}}));
    EXPECT_EQ(sample["v"][0]["Name"], nullptr);
    // The total is 8 GiB, which does not fit in 32 bits.
    EXPECT_EQ(sample["v"][0]["AdapterRAM"], 8589934592);
}

TEST(DrmCounters, NoCardsGiveEmptyLists) {
    test_support::TempFolder tree;
    platform::DrmCounters counters(tree.root());
    // All three keys must be present even when there is nothing to list.
    EXPECT_EQ(counters.sample(kSecond),
              (ordered_json{{"e", ordered_json::array()}, {"m", ordered_json::array()}, {"v", ordered_json::array()}}));
}

}  // namespace

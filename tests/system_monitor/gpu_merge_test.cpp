/*
 * Checks how the Windows-style counter document is merged into the GPU list and the process
 * figures that nvidia-smi has already filled. The document holds engine counters under "e", memory
 * counters under "m" and display controllers under "v", and the rows are matched by the PCI
 * address inside their names or ids. Both lists are changed in place, so the tests fill them first
 * and compare them afterwards. The cases cover new adapters, adapters already known, the caps at
 * 100 and documents of the wrong shape.
 */
#include "system_monitor/gpu_merge.hpp"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// 16 times 2^30 is 17179869184 bytes. Half of it, 8589934592, is the shared_total expected below.
constexpr std::uint64_t k16GiB = 16ull << 30;

// The figure is taken as JSON so that a test can also pass text, as a malformed row would carry
// it.
json engine(const std::string& name, json figure) {
    return {{"Name", name}, {"UtilizationPercentage", figure}};
}

TEST(PciAddress, OneSpellingForEveryForm) {
    // The domain is cut or filled up to four digits and hex letters become lower case, so
    // addresses from different sources can be compared as text. A text that is no PCI address
    // gives nullopt.
    const struct {
        const char* text;
        std::optional<std::string> expected;
    } cases[] = {
        {"00000000:01:00.0", "0000:01:00.0"},
        {"0000:01:00.0", "0000:01:00.0"},
        {"01:00.0", "0000:01:00.0"},
        {"0000:0A:1f.7", "0000:0a:1f.7"},
        {"0x00000000_0x0000C3F1", std::nullopt},
        {"PCI\\VEN_10DE&DEV_2204", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sysmon::pci_address(c.text), c.expected) << c.text;
    }
}

TEST(MergeGpuCounters, AddsAdaptersThatNvidiaSmiDoesNotKnow) {
    const json document = {
        {"e",
         {engine("adapter_luid_0000:00:02.0_phys_0_eng_0_engtype_3D", 0),
          engine("pid_10_luid_0000:00:02.0_phys_0_eng_0_engtype_3D", 40),
          engine("pid_11_luid_0000:00:02.0_phys_0_eng_0_engtype_3D", 50),
          engine("pid_12_luid_0000:00:02.0_phys_0_eng_0_engtype_3D", 30),
          engine("pid_12_luid_0000:00:02.0_phys_0_eng_0_engtype_VideoDecode", 25),
          engine("pid_10_luid_0000:03:00.0_phys_0", "7"), engine("luid_0000:03:00.0_phys_0_eng_1_engtype_rcs", 5),
          engine("no adapter here", 90)}},
        {"m", {{{"Name", "luid_0000:00:02.0_phys_0"}, {"DedicatedUsage", "1024"}, {"SharedUsage", 2048}}}},
        {"v",
         {{{"Name", "Microsoft Basic Render Driver"}, {"PNPDeviceID", "0000:03:00.0"}},
          {{"Name", "Iris Xe Graphics"},
           {"DriverVersion", "i915"},
           {"DriverDate", nullptr},
           {"AdapterRAM", "4096"},
           {"PNPDeviceID", "0000:00:02.0"}}}},
    };
    auto gpus = json::array();
    // Process 10 starts with 80 from nvidia-smi, and the counters replace it even though their
    // figure of 40 is lower.
    auto procs = json{{"10", 80.0}, {"99", 15.0}};
    sysmon::merge_gpu_counters(document, k16GiB, gpus, procs);

    ASSERT_EQ(gpus.size(), 2u);
    // The 3D rows add up to 0 + 40 + 50 + 30 = 120 and are capped at 100, while VideoDecode has
    // its one row of 25. The memory figure "1024" is read although it is text, unlike the text
    // figure of an engine. The AdapterRAM of the controller leaves ded_total at 0.0.
    EXPECT_EQ(gpus[0], (json{{"id", "0000:00:02.0"},
                             {"vendor", "windows"},
                             {"name", "Iris Xe Graphics"},
                             {"util", 100.0},
                             {"engines", {{"3D", 100.0}, {"VideoDecode", 25.0}}},
                             {"ded_used", 1024.0},
                             {"ded_total", 0.0},
                             {"shared_used", 2048.0},
                             {"shared_total", 8589934592.0},
                             {"temp", nullptr},
                             {"driver", "i915"},
                             {"driver_date", nullptr},
                             {"location", "0000:00:02.0"}}));
    // The second adapter's only controller is the basic render driver, which does not count.
    EXPECT_EQ(gpus[1]["name"], "GPU");
    // A name without "_luid_" counts for no adapter, and a text figure counts 0.
    EXPECT_EQ(gpus[1]["engines"], (json{{"Other", 0.0}}));
    EXPECT_TRUE(gpus[1]["driver"].is_null());
    // Process 10 reads 40 % and 0 % on two adapters; the NVIDIA figure of a process that only
    // nvidia-smi names stays.
    EXPECT_EQ(procs, (json{{"10", 40.0}, {"11", 50.0}, {"12", 55.0}, {"99", 15.0}}));
}

TEST(MergeGpuCounters, ProcessFiguresTakeTheBusiestAdapterCappedAt100) {
    const json document = {{"e",
                            {engine("pid_5_luid_0000:01:00.0_phys_0_eng_0_engtype_3D", 30),
                             engine("pid_5_luid_0000:02:00.0_phys_0_eng_0_engtype_3D", 55),
                             engine("pid_6_luid_0000:01:00.0_phys_0_eng_0_engtype_3D", 90),
                             engine("pid_6_luid_0000:01:00.0_phys_0_eng_0_engtype_Copy", 60),
                             engine("pid_x_luid_0000:01:00.0_phys_0_eng_0_engtype_3D", 1)}}};
    auto gpus = json::array();
    auto procs = json::object();
    sysmon::merge_gpu_counters(document, 0, gpus, procs);
    // Engines of one adapter are added and adapters are compared: process 5 takes the larger of 30
    // and 55, and process 6 gets 90 + 60 = 150, capped at 100. The row of pid_x names no process
    // number and so adds no entry.
    EXPECT_EQ(procs, (json{{"5", 55.0}, {"6", 100.0}}));
    // The cap holds per engine too: on the first adapter the 3D rows of processes 5 and 6 alone
    // make 30 + 90 = 120, while Copy stays at 60.
    EXPECT_EQ(gpus[0]["engines"], (json{{"3D", 100.0}, {"Copy", 60.0}}));
}

TEST(MergeGpuCounters, CompletesNvidiaRecordsByPciAddress) {
    const json nvidia = {{"id", "nv0"},  {"name", "Same Card"},       {"vendor", "nvidia"},
                         {"util", 12.0}, {"engines", {{"3D", 12.0}}}, {"location", "00000000:01:00.0"}};
    // Both cards have the same name, so the location alone can tell which counters belong to which
    // card.
    auto second = nvidia;
    second["id"] = "nv1";
    second["location"] = "00000000:02:00.0";
    auto gpus = json::array({nvidia, second});
    auto procs = json::object();
    // The rows name the second card first, so matching by position would swap the figures. The
    // addresses have a four-digit domain while the records have eight digits, and "v" is a single
    // object and not an array.
    const json document = {
        {"e",
         {engine("pid_7_luid_0000:02:00.0_phys_0_eng_0_engtype_3D", 20),
          engine("pid_7_luid_0000:01:00.0_phys_0_eng_0_engtype_3D", 10)}},
        {"m", {{{"Name", "luid_0000:02:00.0_phys_0"}, {"SharedUsage", 512}}}},
        {"v", json{{"Name", "Same Card"}, {"PNPDeviceID", "0000:01:00.0"}}},
    };
    sysmon::merge_gpu_counters(document, k16GiB, gpus, procs);
    // Still two records: the counters went into the existing ones and no adapter was added for
    // them.
    ASSERT_EQ(gpus.size(), 2u);
    // The counter figure of 10 replaces the 12 that the record came with.
    EXPECT_EQ(gpus[0]["engines"], (json{{"3D", 10.0}}));
    EXPECT_EQ(gpus[0]["shared_used"], 0.0);
    EXPECT_EQ(gpus[1]["engines"], (json{{"3D", 20.0}}));
    EXPECT_EQ(gpus[1]["shared_used"], 512.0);
    EXPECT_EQ(gpus[1]["shared_total"], 8589934592.0);
    // The overall figure from nvidia-smi stays at 12, although the 3D engine now reads 20.
    EXPECT_EQ(gpus[1]["util"], 12.0);
}

TEST(MergeGpuCounters, NoDocumentChangesNothing) {
    const json before_gpus = json::array({{{"id", "nv0"}, {"vendor", "nvidia"}}});
    const json before_procs = {{"1", 5.0}};
    // An array in place of the object, an object without the keys, and keys with values of the
    // wrong type all have to leave both lists as they were.
    for (const json& document : {json::array(), json::object(), json{{"e", nullptr}, {"m", 3}, {"v", "x"}}}) {
        auto gpus = before_gpus;
        auto procs = before_procs;
        sysmon::merge_gpu_counters(document, k16GiB, gpus, procs);
        EXPECT_EQ(gpus, before_gpus) << document;
        EXPECT_EQ(procs, before_procs) << document;
    }
}

}  // namespace

/*
 * Checks the two parsers of nvidia-smi text: one turns the comma-separated query output into GPU
 * records, the other adds the figures of the pmon table to a process map. Both take the text
 * directly, so no program runs here. Lines that cannot be read are left out without an error.
 */
#include "system_monitor/gpu_nvidia.hpp"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

TEST(NvidiaRecords, ReadsTheQueryFields) {
    const auto records = sysmon::nvidia_records(
        "0, Example GPU, 12, 300, 960, 48, 551.23, 00000000:01:00.0, 0, 3\r\n"
        "1, Eight Fields, 5, [N/A], 100, [N/A], 550.1, 00000000:02:00.0\n"
        "2, Seven, 1, 2, 3, 4, 5\n");
    ASSERT_EQ(records.size(), 2u);
    // Memory comes in MiB and is kept in bytes: 300 * 1048576 = 314572800. The last two fields are
    // encoder and decoder, so 0 and 3 become VideoEncode and VideoDecode. The carriage return at
    // the end of the line does no harm to the 3.
    EXPECT_EQ(records[0], (json{{"id", "nv0"},
                                {"name", "Example GPU"},
                                {"util", 12.0},
                                {"engines", {{"3D", 12.0}, {"VideoDecode", 3.0}, {"VideoEncode", 0.0}}},
                                {"ded_used", 314572800.0},
                                {"ded_total", 1006632960.0},
                                {"temp", 48.0},
                                {"driver", "551.23"},
                                {"location", "00000000:01:00.0"},
                                {"vendor", "nvidia"}}));
    // Eight fields are enough for a record, and the missing encoder and decoder figures count 0.
    // The third line has seven and is dropped.
    EXPECT_EQ(records[1]["engines"], (json{{"3D", 5.0}, {"VideoDecode", 0.0}, {"VideoEncode", 0.0}}));
    EXPECT_EQ(records[1]["ded_used"], 0.0);
    // An unreadable temperature is null and not 0, since 0 would pass for a real reading;
    // unreadable memory counts 0.
    EXPECT_TRUE(records[1]["temp"].is_null());
    EXPECT_TRUE(sysmon::nvidia_records("").empty());
    EXPECT_TRUE(sysmon::nvidia_records("NVIDIA-SMI has failed because it couldn't communicate\n").empty());
}

TEST(PmonFigures, KeepsTheLargerFigureOfReadableLines) {
    auto procs = json::object();
    sysmon::add_pmon_figures(
        "# gpu        pid  type    sm   mem   enc   dec   command\n"
        "# Idx          #   C/G     %     %     %     %   name\n"
        "    0       1234     G    10     5     -     -   Xorg\n"
        "    1       1234     C    30     5     -     -   Xorg\n"
        "    1      +2000     C    20     -     -     -   train\n"
        "    0       3000     G     -     -     -     -   idle\n"
        "    0 4294967296     G    50     -     -     -   huge\n"
        "    0         -5     G    50     -     -     -   negative\n"
        "    0       4000\n",
        procs);
    // Process 1234 appears on two GPUs with 10 and 30 and keeps 30, not the sum. The number +2000
    // is read as 2000. The lines left out have no figure, a number beyond 32 bits (4294967296 is
    // 2^32), a negative number, or too few columns.
    EXPECT_EQ(procs, (json{{"1234", 30.0}, {"2000", 20.0}}));
}

}  // namespace

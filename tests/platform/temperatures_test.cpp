#include "platform/temperatures.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ReadTemperatures, HwmonSensorsWithLabelsAndCriticalValues) {
    const auto sensors = platform::read_temperatures(TL_SOURCE_DIR "/tests/fixtures/proc-basic");
    ASSERT_EQ(sensors.size(), 2u);
    EXPECT_EQ(sensors[0].label, "coretemp Package id 0");
    EXPECT_EQ(sensors[0].celsius, 29850.0f / 1000.0f);
    EXPECT_EQ(sensors[0].critical, 100.0f);
    EXPECT_EQ(sensors[1].label, "nvme");
    EXPECT_EQ(sensors[1].celsius, 41.0f);
    EXPECT_FALSE(sensors[1].critical);
}

TEST(ReadTemperatures, ThermalZonesWhenThereIsNoHwmon) {
    const auto sensors = platform::read_temperatures(TL_SOURCE_DIR "/tests/fixtures/proc-thermal");
    ASSERT_EQ(sensors.size(), 1u);
    EXPECT_EQ(sensors[0].label, "acpitz");
    EXPECT_EQ(sensors[0].celsius, 45.5f);
    EXPECT_EQ(sensors[0].critical, 105.0f);
}

}  // namespace

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Temperature {
    std::string label;  // raw bytes
    float celsius = 0;
    std::optional<float> critical;
};

// The hwmon sensors under <root>/sys/class/hwmon; when there are none, the thermal zones
// under <root>/sys/class/thermal. A sensor whose reading fails is left out.
std::vector<Temperature> read_temperatures(const std::string& root);

}  // namespace platform

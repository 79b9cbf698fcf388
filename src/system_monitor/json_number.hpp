#pragma once

#include <cmath>

#include <nlohmann/json.hpp>

namespace sysmon {

// A figure that is infinite or not a number is written as null.
inline nlohmann::json finite_or_null(double value) {
    return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
}

// A 32-bit figure is widened unchanged, so 0.1f is written as 0.10000000149011612.
inline nlohmann::json finite_or_null(float value) {
    return finite_or_null(static_cast<double>(value));
}

}  // namespace sysmon

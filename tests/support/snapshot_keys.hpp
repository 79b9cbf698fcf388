#pragma once

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace test_support {

// The keys of the machine snapshot, in byte order, from snapshot_keys.json beside this file, which
// the end-to-end suites read too: a reading new to the snapshot is added there and nowhere else.
inline std::vector<std::string> snapshot_keys() {
    std::ifstream in(TL_SOURCE_DIR "/tests/support/snapshot_keys.json");
    return nlohmann::json::parse(in).get<std::vector<std::string>>();
}

}  // namespace test_support

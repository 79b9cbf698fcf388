#pragma once

// Runs of the record-args fixture: a temporary folder for stand-in programs and
// the log that they append to, one line per run.

#include "support/temp_folder.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace test_support {

struct RecordedRun {
    int pid = 0;
    std::vector<std::string> args;
};

class RecordedRuns {
public:
    RecordedRuns() : temp_("tl-runs"), folder_(temp_.root()), log_(folder_ / "runs.log") {
        ::setenv("TL_RECORD_LOG", log_.c_str(), 1);
    }

    const std::filesystem::path& folder() const { return folder_; }

    static std::filesystem::path fixture() {
        return std::filesystem::path(TL_SOURCE_DIR) / "tests/support/record-args";
    }

    // Puts the fixture in the folder under `name`, so that a PATH lookup finds it.
    void install_as(const std::string& name) const { std::filesystem::create_symlink(fixture(), folder_ / name); }

    std::vector<RecordedRun> runs() const {
        std::vector<RecordedRun> found;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) {
            RecordedRun run;
            std::istringstream fields(line);
            std::string field;
            std::getline(fields, field, '\037');
            run.pid = std::stoi(field);
            while (std::getline(fields, field, '\037')) {
                run.args.push_back(field);
            }
            found.push_back(run);
        }
        return found;
    }

    // The runs once there are at least `count`, or what there is after ten seconds.
    std::vector<RecordedRun> wait_for(std::size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto found = runs();
        while (found.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            found = runs();
        }
        return found;
    }

private:
    TempFolder temp_;
    std::filesystem::path folder_;
    std::filesystem::path log_;
};

}  // namespace test_support

/*
 * Builds a machine state that reads a fixture tree, with fixed values in place of the clock, the
 * accounts, the volume sizes and the kernel constants, so that results do not depend on the
 * machine running the tests.
 */
#pragma once

#include "system_monitor/machine_state.hpp"

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

// Readers of a fixture tree with a clock and accounts that the test controls.
struct MachineFixture {
    // Moves only when a test assigns it, so the time between two readings is exactly what the test
    // chose.
    sysmon::Clock::time_point now{std::chrono::seconds(1000)};
    std::map<std::string, std::optional<platform::VolumeSpace>> spaces = {
        {"/", platform::VolumeSpace{1000, 400}}, {"/media/usb stick", platform::VolumeSpace{64, 32}}};

    sysmon::MachineSources sources(const std::string& root) {
        sysmon::MachineSources s;
        s.root = root;
        // This and the space reader hold a pointer to the fixture, so a later change of now or
        // spaces is seen by a state already built. The fixture therefore has to outlive the state
        // and stay in place.
        s.now = [this] { return now; };
        s.unix_now = [] { return std::int64_t{1700005000}; };
        s.account_name = [](std::uint32_t uid) -> std::optional<std::string> {
            if (uid == 0) {
                return "root";
            }
            if (uid == 1000) {
                return "alice";
            }
            return std::nullopt;
        };
        s.space = [this](const std::string& mount) -> std::optional<platform::VolumeSpace> {
            const auto found = spaces.find(mount);
            // A mount that is not in the map and one stored with nullopt give the same answer, no
            // figures.
            return found == spaces.end() ? std::nullopt : found->second;
        };
        // Fixed so that ticks and pages convert the same everywhere: 250 ticks are 2.5 s and 2
        // pages are 8192 bytes.
        s.clock_ticks = 100;
        s.page_size = 4096;
        s.self_pid = 40;
        return s;
    }

    std::shared_ptr<sysmon::MachineState> build(const std::string& root) {
        return sysmon::build_machine_state(sources(root));
    }
};

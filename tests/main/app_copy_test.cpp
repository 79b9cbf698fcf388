#include "main/app_copy.hpp"

#include "support/recorded_runs.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr std::string_view kPanel = "https://panel.tolvi.test/app/system-monitor?standalone=1&sv=1.0.0.8";

shell::FindExecutable stand_in() {
    return [] { return std::expected<std::string, std::string>(test_support::RecordedRuns::fixture().string()); };
}

TEST(OpenAppWindow, RefusesAddressesOffThePanelHost) {
    test_support::RecordedRuns runs;
    const std::pair<std::string, std::string> cases[] = {
        {"/app/terminal", "bad address"},
        {"", "bad address"},
        {"http://panel.tolvi.test/app/terminal", "foreign host refused"},
        {"https://other.tolvi.test/app/terminal", "foreign host refused"},
        {"https://evil.test\\@panel.tolvi.test/", "foreign host refused"},
    };
    for (const auto& [url, text] : cases) {
        EXPECT_EQ(shell::tolvi_open_app_window(url, kPanel, stand_in()), std::unexpected(text)) << url;
    }
    EXPECT_EQ(shell::tolvi_open_app_window("https://panel.tolvi.test/", "/relative", stand_in()),
              std::unexpected(std::string("tolvi_open_app_window: no panel address")));
    const shell::FindExecutable missing = [] {
        return std::expected<std::string, std::string>(std::unexpect, "No such file or directory (os error 2)");
    };
    EXPECT_EQ(shell::tolvi_open_app_window("https://panel.tolvi.test/", kPanel, missing),
              std::unexpected(std::string("No such file or directory (os error 2)")));
    EXPECT_TRUE(runs.runs().empty());
}

TEST(OpenAppWindow, StartsOneCopyPerCallWithTheParsedAddress) {
    test_support::RecordedRuns runs;
    EXPECT_EQ(shell::tolvi_open_app_window("HTTPS://PANEL.Tolvi.Test", kPanel, stand_in()), nullptr);
    EXPECT_EQ(shell::tolvi_open_app_window("https://panel.tolvi.test:8443/app/terminal?a=b c", kPanel, stand_in()),
              nullptr);
    auto started = runs.wait_for(2);
    ASSERT_EQ(started.size(), 2u);
    std::sort(started.begin(), started.end(), [](const auto& a, const auto& b) { return a.args < b.args; });
    EXPECT_EQ(started[0].args, std::vector<std::string>{"https://panel.tolvi.test/"});
    EXPECT_EQ(started[1].args, std::vector<std::string>{"https://panel.tolvi.test:8443/app/terminal?a=b%20c"});

    // Each copy is reaped once it ends, so none stays behind as a zombie.
    for (const auto& run : started) {
        const auto proc = std::filesystem::path("/proc") / std::to_string(run.pid);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::filesystem::exists(proc) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_FALSE(std::filesystem::exists(proc)) << run.pid;
    }
}

}  // namespace

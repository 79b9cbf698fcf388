#include "main/window_commands.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kPanel = "https://panel.tolvi.test/app/system-monitor?standalone=1&sv=1.0.0.8";

// Records every request; the kinds in `failing` answer an error.
class FakeWindows : public shell::WindowOps {
public:
    shell::WindowResult apply(std::string_view label, const shell::WindowAction& action) override {
        std::ostringstream entry;
        entry << label << ':' << static_cast<int>(action.kind);
        if (action.kind == shell::WindowAction::set_inner_size) {
            entry << ' ' << action.width << 'x' << action.height;
        }
        log.push_back(entry.str());
        if (failing.contains(action.kind)) {
            return std::unexpected(std::string("window is closing"));
        }
        return {};
    }
    bool exists(std::string_view label) override { return labels.contains(std::string(label)); }
    shell::WindowResult open(framework::WindowOptions window) override {
        labels.insert(window.label);
        opened.push_back(std::move(window));
        return {};
    }

    std::vector<std::string> log;
    std::set<shell::WindowAction::Kind> failing;
    std::set<std::string> labels;
    std::vector<framework::WindowOptions> opened;
};

std::string step(shell::WindowAction::Kind kind, std::string_view label = "main") {
    return std::string(label) + ':' + std::to_string(static_cast<int>(kind));
}

TEST(WindowCtl, CarriesOutEachOperation) {
    using A = shell::WindowAction;
    struct Case {
        std::string op;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"size", {step(A::unfullscreen), step(A::unmaximize), step(A::set_inner_size) + " 1280x800", step(A::center)}},
        {"close", {step(A::close)}},
        {"front", {step(A::show), step(A::focus)}},
        {"ontop", {step(A::keep_above)}},
        {"notontop", {step(A::keep_normal)}},
        {"framed", {step(A::decorate)}},
        {"frameless", {step(A::undecorate)}},
        {"maximize", {step(A::maximize)}},
        {"minimize", {step(A::minimize)}},
        {"fullscreen", {step(A::fullscreen)}},
    };
    for (const Case& c : cases) {
        FakeWindows windows;
        EXPECT_EQ(shell::tolvi_window_ctl(windows, "main", c.op, std::nullopt, std::nullopt), nullptr) << c.op;
        EXPECT_EQ(windows.log, c.steps) << c.op;
    }
}

TEST(WindowCtl, RefusesUnknownOperations) {
    for (std::string_view op : {"Size", "", "size ", "CLOSE"}) {
        FakeWindows windows;
        EXPECT_EQ(shell::tolvi_window_ctl(windows, "main", op, 1, 1),
                  std::unexpected(std::string("tolvi_window_ctl: unknown op")));
        EXPECT_TRUE(windows.log.empty());
    }
}

TEST(WindowCtl, AnswersTheLayersTextAndSkipsWhatDependsOnIt) {
    using A = shell::WindowAction;
    FakeWindows windows;
    windows.failing = {A::set_inner_size, A::focus};
    EXPECT_EQ(shell::tolvi_window_ctl(windows, "main", "size", 500, 500),
              std::unexpected(std::string("window is closing")));
    EXPECT_EQ(windows.log.back(), step(A::set_inner_size) + " 500x500");

    windows.failing = {A::unfullscreen, A::unmaximize, A::center, A::show};
    EXPECT_EQ(shell::tolvi_window_ctl(windows, "main", "size", 500, 500), nullptr);
    windows.failing = {A::show};
    EXPECT_EQ(shell::tolvi_window_ctl(windows, "main", "front", std::nullopt, std::nullopt), nullptr);
    windows.failing = {A::minimize};
    EXPECT_EQ(shell::tolvi_window_ctl(windows, "main", "minimize", std::nullopt, std::nullopt),
              std::unexpected(std::string("window is closing")));
}

TEST(WindowSizes, ClampAndDefaultInLogicalPixels) {
    using P = std::pair<double, double>;
    const auto pair = [](framework::Size size) { return P{size.width, size.height}; };
    EXPECT_EQ(pair(shell::window_ctl_size(100, 100000)), (P{320, 4320}));
    EXPECT_EQ(pair(shell::window_ctl_size(std::nullopt, std::nullopt)), (P{1280, 800}));
    EXPECT_EQ(pair(shell::window_ctl_size(7000.5, 0)), (P{7000.5, 240}));
    EXPECT_EQ(pair(shell::window_ctl_size(-5, 10000)), (P{320, 4320}));
    EXPECT_EQ(pair(shell::new_window_size(10000, 0)), (P{7680, 360}));
    EXPECT_EQ(pair(shell::new_window_size(std::nullopt, std::nullopt)), (P{1280, 800}));
    EXPECT_EQ(pair(shell::new_window_size(100, 359.5)), (P{480, 360}));
}

TEST(WindowLabel, KeepsOnlyPlainCharacters) {
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "tolvi-game"},
        {"", "tolvi-game"},
        {"!?. ,", "tolvi-game"},
        {"tolvi battle #1", "tolvibattle1"},
        {"tolvi-battle-ché_ss", "tolvi-battle-ch_ss"},
        {"private-x/../y", "private-xy"},
        {std::string(60, 'a'), std::string(48, 'a')},
        {std::string(47, 'a') + "!!b" + "c", std::string(47, 'a') + "b"},
    };
    for (const auto& [asked, label] : cases) {
        EXPECT_EQ(shell::window_label(asked), label) << asked.value_or("(none)");
    }
}

TEST(OpenWindow, RefusesAddressesOffThePanelHost) {
    const std::pair<std::string, std::string> cases[] = {
        {"/app/terminal", "tolvi_open_window: bad address"},
        {"https://", "tolvi_open_window: bad address"},
        {"http://panel.tolvi.test/app/x", "tolvi_open_window: foreign host refused"},
        {"https://evil.test/app/x", "tolvi_open_window: foreign host refused"},
        {"https://evil.test\\@panel.tolvi.test/", "tolvi_open_window: foreign host refused"},
        {"https://panel.tolvi.test.evil.test/", "tolvi_open_window: foreign host refused"},
        {"tolvi://localhost/index.html", "tolvi_open_window: foreign host refused"},
    };
    for (const auto& [url, text] : cases) {
        FakeWindows windows;
        EXPECT_EQ(shell::tolvi_open_window(windows, {.url = url}, kPanel, "B"), std::unexpected(text)) << url;
        EXPECT_TRUE(windows.opened.empty());
    }
    FakeWindows windows;
    EXPECT_EQ(shell::tolvi_open_window(windows, {.url = "https://panel.tolvi.test/x"}, "no panel", "B"),
              std::unexpected(std::string("tolvi_open_window: no panel address")));
}

TEST(OpenWindow, BuildsAPanelWindowWithTheBridge) {
    FakeWindows windows;
    const shell::OpenWindowRequest request{.url = "HTTPS://Panel.Tolvi.Test:8443/app/chess?x=1",
                                           .width = 7000.5,
                                           .height = std::nullopt,
                                           .label = "tolvi-battle-1",
                                           .title = std::nullopt};
    EXPECT_EQ(shell::tolvi_open_window(windows, request, kPanel, "BRIDGE"), nullptr);
    ASSERT_EQ(windows.opened.size(), 1u);
    const framework::WindowOptions& built = windows.opened[0];
    EXPECT_EQ(built.label, "tolvi-battle-1");
    EXPECT_EQ(built.url, "https://panel.tolvi.test:8443/app/chess?x=1");
    EXPECT_EQ(built.title, "تولوی");
    EXPECT_EQ(built.size.width, 7000.5);
    EXPECT_TRUE(built.focused);
    EXPECT_EQ(built.size.height, 800);
    EXPECT_EQ(built.init_script, std::string("window.__TL_PANEL_URL=\"") + std::string(kPanel) + "\";\nBRIDGE");
    EXPECT_EQ(windows.log, std::vector<std::string>{step(shell::WindowAction::focus, "tolvi-battle-1")});

    shell::OpenWindowRequest titled{.url = "https://panel.tolvi.test", .title = ""};
    EXPECT_EQ(shell::tolvi_open_window(windows, titled, kPanel, "B"), nullptr);
    EXPECT_EQ(windows.opened.back().title, "");
    EXPECT_EQ(windows.opened.back().label, "tolvi-game");
    EXPECT_EQ(windows.opened.back().url, "https://panel.tolvi.test/");
}

TEST(OpenWindow, BringsAnExistingLabelForwardUnchanged) {
    FakeWindows windows;
    windows.labels = {"tolvi-game"};
    windows.failing = {shell::WindowAction::show, shell::WindowAction::focus};
    EXPECT_EQ(shell::tolvi_open_window(windows, {.url = "https://panel.tolvi.test/other"}, kPanel, "B"), nullptr);
    EXPECT_TRUE(windows.opened.empty());
    EXPECT_EQ(windows.log, (std::vector<std::string>{step(shell::WindowAction::show, "tolvi-game"),
                                                     step(shell::WindowAction::focus, "tolvi-game")}));
}

TEST(PanelWindowScript, QuotesThePanelAddress) {
    EXPECT_EQ(shell::panel_window_script("https://p.test/a\"b\\c", "X"),
              "window.__TL_PANEL_URL=\"https://p.test/a\\\"b\\\\c\";\nX");
}

}  // namespace

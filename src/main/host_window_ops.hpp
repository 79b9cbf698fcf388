#pragma once

#include "framework/app.hpp"
#include "main/window_commands.hpp"

namespace shell {

// The window commands' operations carried out on the program's real windows.
class HostWindowOps final : public WindowOps {
public:
    // A null host (no window layer running) answers every operation as for a
    // window that has gone.
    explicit HostWindowOps(framework::Host* host) : host_(host) {}

    [[nodiscard]] WindowResult apply(std::string_view label, const WindowAction& action) override;
    bool exists(std::string_view label) override;
    [[nodiscard]] WindowResult open(framework::WindowOptions options) override;

private:
    framework::Host* host_;
};

}  // namespace shell

#include "main/host_window_ops.hpp"

#include "base/expected.hpp"

namespace shell {

WindowResult HostWindowOps::apply(std::string_view label, const WindowAction& action) {
    const auto window = host_ == nullptr ? nullptr : host_->window(label);
    if (!window) {
        return std::unexpected(std::string(framework::kWindowGoneText));
    }
    switch (action.kind) {
    case WindowAction::unfullscreen:
        return window->set_fullscreen(false);
    case WindowAction::unmaximize:
        return window->unmaximize();
    case WindowAction::set_inner_size:
        return window->set_size({action.width, action.height});
    case WindowAction::center:
        return window->center();
    case WindowAction::close:
        return window->close();
    case WindowAction::show:
        return window->show();
    case WindowAction::focus:
        return window->focus();
    case WindowAction::keep_above:
        return window->set_always_on_top(true);
    case WindowAction::keep_normal:
        return window->set_always_on_top(false);
    case WindowAction::decorate:
        return window->set_decorated(true);
    case WindowAction::undecorate:
        return window->set_decorated(false);
    case WindowAction::maximize:
        return window->maximize();
    case WindowAction::minimize:
        return window->minimize();
    case WindowAction::fullscreen:
        return window->set_fullscreen(true);
    }
    return std::unexpected(std::string(framework::kWindowGoneText));
}

bool HostWindowOps::exists(std::string_view label) {
    const auto window = host_ == nullptr ? nullptr : host_->window(label);
    return window && window->exists();
}

WindowResult HostWindowOps::open(framework::WindowOptions options) {
    if (host_ == nullptr) {
        return std::unexpected(std::string(framework::kWindowGoneText));
    }
    const auto built = host_->create_window(std::move(options));
    if (!built) {
        return base::error_of(built);
    }
    return {};
}

}  // namespace shell

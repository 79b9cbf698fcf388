#include "platform/linux/app_windows_stand_in.hpp"

#include "platform/linux/script_output.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>
#include <optional>

namespace platform {
namespace {

Display* g_quiet_display = nullptr;
XErrorHandler g_previous_handler = nullptr;

// Windows may close while they are read. The error handler of Xlib is process-wide, so errors
// of our own connection are ignored and every other error goes on to the handler that was set
// before (GDK's in the program).
int ignore_own_errors(Display* display, XErrorEvent* event) {
    if (display == g_quiet_display) {
        return 0;
    }
    return g_previous_handler != nullptr ? g_previous_handler(display, event) : 0;
}

// The 32-bit items of a window property, or nothing when the window has no such property.
std::optional<std::vector<unsigned long>> property_items(Display* display, Window window, Atom property, Atom type) {
    Atom actual_type = None;
    int actual_format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 1 << 20, False, type, &actual_type,
                                          &actual_format, &count, &remaining, &data);
    if (status != Success || actual_type != type || actual_format != 32 || data == nullptr) {
        if (data != nullptr) {
            XFree(data);
        }
        return std::nullopt;
    }
    // Xlib hands 32-bit items back as longs.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    std::vector<unsigned long> values(items, items + count);
    XFree(data);
    return values;
}

std::vector<Window> mapped_top_levels(Display* display, Window root) {
    std::vector<Window> windows;
    Window root_back = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &root_back, &parent, &children, &count) == 0) {
        return windows;
    }
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
            !attributes.override_redirect) {
            windows.push_back(children[i]);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return windows;
}

}  // namespace

std::vector<std::uint32_t> windowed_process_ids() {
    static std::mutex one_reader;
    const std::lock_guard lock(one_reader);
    std::vector<std::uint32_t> pids;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return pids;
    }
    g_quiet_display = display;
    g_previous_handler = XSetErrorHandler(ignore_own_errors);

    const Window root = DefaultRootWindow(display);
    const Atom client_list = XInternAtom(display, "_NET_CLIENT_LIST", False);
    const Atom wm_pid = XInternAtom(display, "_NET_WM_PID", False);
    std::vector<Window> windows;
    if (auto clients = property_items(display, root, client_list, XA_WINDOW)) {
        windows.assign(clients->begin(), clients->end());
    } else {
        windows = mapped_top_levels(display, root);
    }
    for (const Window window : windows) {
        const auto pid = property_items(display, window, wm_pid, XA_CARDINAL);
        if (!pid || pid->empty() || pid->front() == 0) {
            continue;
        }
        const auto id = static_cast<std::uint32_t>(pid->front());
        if (std::find(pids.begin(), pids.end(), id) == pids.end()) {
            pids.push_back(id);
        }
    }

    XSync(display, False);
    XSetErrorHandler(g_previous_handler);
    g_quiet_display = nullptr;
    XCloseDisplay(display);
    return pids;
}

RunResult run_app_windows_script() {
    auto ids = nlohmann::ordered_json::array();
    for (const auto pid : windowed_process_ids()) {
        ids.push_back(pid);
    }
    return RunResult{0, convert_to_json(ids), "", false};
}

}  // namespace platform

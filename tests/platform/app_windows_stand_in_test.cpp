#include "platform/linux/app_windows_stand_in.hpp"

#include "system_monitor/script_lists.hpp"

// GoogleTest comes first: Xlib defines None as a macro, which would break its headers.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {

bool has_client_list(Display* display) {
    const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 1024, False, XA_WINDOW, &type, &format, &count,
                       &remaining, &data);
    if (data != nullptr) {
        XFree(data);
    }
    return type == XA_WINDOW;
}

template <class Check>
bool eventually(Check&& check) {
    for (int i = 0; i < 1000; ++i) {
        if (check()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(AppWindows, ListsTheProcessOfAManagedWindow) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "needs an X display with a window manager";
    ASSERT_TRUE(eventually([&] { return has_client_list(display); })) << "no window manager";

    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
    const unsigned long pid = static_cast<unsigned long>(::getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapWindow(display, window);
    XFlush(display);

    const auto own = static_cast<std::uint32_t>(pid);
    int tries = 0;
    EXPECT_TRUE(eventually([&] {
        const auto pids = platform::windowed_process_ids();
        if (std::find(pids.begin(), pids.end(), own) != pids.end()) {
            return true;
        }
        // A window mapped while the window manager was still starting stays unmanaged until it
        // is mapped again.
        if (++tries % 50 == 0) {
            XUnmapWindow(display, window);
            XMapWindow(display, window);
            XFlush(display);
        }
        return false;
    }));

    const auto answer = sysmon::sysmon_app_windows();
    ASSERT_TRUE(answer);
    const auto& pids = (*answer)["pids"];
    EXPECT_NE(std::find(pids.begin(), pids.end(), own), pids.end()) << *answer;

    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

TEST(AppWindows, NothingWithoutADisplay) {
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    ::unsetenv("DISPLAY");
    EXPECT_TRUE(platform::windowed_process_ids().empty());
    EXPECT_EQ(platform::run_app_windows_script().out, "");
    if (display != nullptr) {
        ::setenv("DISPLAY", saved.c_str(), 1);
    }
}

}  // namespace

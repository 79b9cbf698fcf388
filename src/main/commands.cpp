#include "main/commands.hpp"

#include "context/app_config.hpp"
#include "context/assets.hpp"
#include "framework/command_args.hpp"
#include "main/app_copy.hpp"
#include "main/host_window_ops.hpp"
#include "main/readiness.hpp"
#include "main/speech.hpp"
#include "main/window_commands.hpp"
#include "platform/own_executable.hpp"

#include <array>

namespace shell {
namespace {

using framework::CommandArgs;
using framework::CommandCall;

// Speech runs the speech tool, so its calls leave the window's thread, and in the order sent:
// a stop after a speak silences it.
struct Speech;

// tolvi_gate_open and tolvi_gate_show behave alike.
void entry_tolvi_gate(CommandCall& call) {
    CommandArgs args(call);
    const framework::Caller& caller = args.window();
    args.answer([&] { return gate_show(call.app == nullptr ? nullptr : call.app->host(), caller); });
}

void entry_tolvi_app_ready(CommandCall& call) {
    CommandArgs args(call);
    const framework::Caller& caller = args.window();
    args.answer([&] { return app_ready(caller); });
}

void entry_tolvi_window_ctl(CommandCall& call) {
    CommandArgs args(call);
    const framework::Caller& caller = args.window();
    const std::string op = args.text("op");
    const auto width = args.opt_f64("width");
    const auto height = args.opt_f64("height");
    args.answer([&] {
        HostWindowOps windows(args.app().host());
        return tolvi_window_ctl(windows, caller.window_label, op, width, height);
    });
}

void entry_tolvi_open_window(CommandCall& call) {
    CommandArgs args(call);
    framework::App& app = args.app();
    OpenWindowRequest request{.url = args.text("url")};
    request.width = args.opt_f64("width");
    request.height = args.opt_f64("height");
    request.label = args.opt_text("label");
    request.title = args.opt_text("title");
    args.answer([&] {
        HostWindowOps windows(app.host());
        return tolvi_open_window(windows, request, context::panel_start_url(), context::page_script("bridge.js"));
    });
}

void entry_tolvi_open_app_window(CommandCall& call) {
    CommandArgs args(call);
    const std::string url = args.text("url");
    args.answer([&] { return tolvi_open_app_window(url, context::panel_start_url(), platform::own_executable_path); });
}

void entry_tts_available(CommandCall& call) {
    CommandArgs args(call);
    args.answer([] { return framework::Answer(tts_available()); });
}

void entry_tts_speak(CommandCall& call) {
    CommandArgs args(call);
    const std::string text = args.text("text");
    const auto lang = args.opt_text("lang");
    const auto rate = args.opt_f32("rate");
    args.answer([&] { return tts_speak(text, lang, rate); });
}

void entry_tts_stop(CommandCall& call) {
    CommandArgs args(call);
    args.answer([] { return tts_stop(); });
}

constexpr auto kRows = std::to_array<framework::CommandRow>({
    {"tolvi_app_ready", framework::on_window, entry_tolvi_app_ready},
    {"tolvi_gate_open", framework::on_window, entry_tolvi_gate},
    {"tolvi_gate_show", framework::on_window, entry_tolvi_gate},
    {"tolvi_open_app_window", framework::on_window, entry_tolvi_open_app_window},
    {"tolvi_open_window", framework::on_pool, entry_tolvi_open_window},
    {"tolvi_window_ctl", framework::on_pool, entry_tolvi_window_ctl},
    {"tts_available", framework::on_worker<Speech>, entry_tts_available},
    {"tts_speak", framework::on_worker<Speech>, entry_tts_speak},
    {"tts_stop", framework::on_worker<Speech>, entry_tts_stop},
});
static_assert(framework::rows_in_order(kRows));

}  // namespace

std::span<const framework::CommandRow> command_rows() {
    return kRows;
}

}  // namespace shell

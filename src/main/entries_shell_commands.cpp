#include "main/entries_shell_commands.hpp"

#include "context/app_config.hpp"
#include "context/assets.hpp"
#include "main/app_copy.hpp"
#include "main/command_args.hpp"
#include "main/host_window_ops.hpp"
#include "main/speech.hpp"
#include "main/window_commands.hpp"
#include "platform/own_executable.hpp"

namespace shell {

void entry_tolvi_window_ctl(framework::CommandCall& call) {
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

void entry_tolvi_open_window(framework::CommandCall& call) {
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

void entry_tolvi_open_app_window(framework::CommandCall& call) {
    CommandArgs args(call);
    const std::string url = args.text("url");
    args.answer([&] { return tolvi_open_app_window(url, context::panel_start_url(), platform::own_executable_path); });
}

void entry_tts_available(framework::CommandCall& call) {
    CommandArgs args(call);
    args.answer([] { return framework::Answer(tts_available()); });
}

void entry_tts_speak(framework::CommandCall& call) {
    CommandArgs args(call);
    const std::string text = args.text("text");
    const auto lang = args.opt_text("lang");
    const auto rate = args.opt_f32("rate");
    args.answer([&] { return tts_speak(text, lang, rate); });
}

void entry_tts_stop(framework::CommandCall& call) {
    CommandArgs args(call);
    args.answer([] { return tts_stop(); });
}

}  // namespace shell

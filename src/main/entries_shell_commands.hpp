#pragma once

#include "framework/command_call.hpp"

namespace shell {

// Dispatcher entries of the window, further-copy and speech commands.
void entry_tolvi_window_ctl(framework::CommandCall& call);
void entry_tolvi_open_window(framework::CommandCall& call);
void entry_tolvi_open_app_window(framework::CommandCall& call);
void entry_tts_available(framework::CommandCall& call);
void entry_tts_speak(framework::CommandCall& call);
void entry_tts_stop(framework::CommandCall& call);

}  // namespace shell

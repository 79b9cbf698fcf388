#include "main/entries_shell.hpp"

#include "main/command_args.hpp"
#include "main/readiness.hpp"

namespace shell {

void entry_tolvi_gate(framework::CommandCall& call) {
    CommandArgs args(call);
    const framework::Caller& caller = args.window();
    args.answer([&] { return gate_show(call.app == nullptr ? nullptr : call.app->host(), caller); });
}

void entry_tolvi_app_ready(framework::CommandCall& call) {
    CommandArgs args(call);
    const framework::Caller& caller = args.window();
    args.answer([&] { return app_ready(caller); });
}

}  // namespace shell

/*
 * Parses the input once as JSON and replays it against eleven argument reads, each on a fresh call
 * whose resolver does nothing but note that an answer came. After a read, ok() must be the
 * opposite of that note: a failed read that left the call unanswered, or a good read that answered
 * it, traps.
 */
#include "framework/command_args.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

struct Probe {};

}  // namespace

// Feeds arbitrary JSON text to every kind of argument read; each read must
// either give a value or answer the call, and never crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The false turns exceptions off, so malformed text yields a discarded value and is skipped
    // instead of ending the run as a crash.
    auto payload = nlohmann::json::parse(text, nullptr, false);
    if (payload.is_discarded()) {
        return 0;
    }
    framework::App app;
    for (int kind = 0; kind < 11; ++kind) {
        bool answered = false;
        framework::CommandCall call;
        call.name = "fuzz_command";
        // Assigned again for every kind, so that each read starts from the same payload whatever
        // an earlier one did with its call.
        call.payload = payload;
        call.app = &app;
        call.resolver = framework::Resolver([&](framework::Answer) { answered = true; });
        {
            framework::CommandArgs args(call);
            switch (kind) {
            case 0:
                args.text("v");
                break;
            case 1:
                args.opt_text("v");
                break;
            case 2:
                args.opt_f64("v");
                break;
            case 3:
                args.opt_f32("v");
                break;
            case 4:
                args.u16("v");
                break;
            case 5:
                args.u32("v");
                break;
            case 6:
                args.u64("v");
                break;
            case 7:
                args.opt_u64("v");
                break;
            case 8:
                args.opt_bool("v");
                break;
            case 9:
                args.text_list("v");
                break;
            default:
                args.state<Probe>("state");
                break;
            }
            // Checked while args is still alive, so an answer given later by its destruction could
            // not hide a read that failed silently.
            if (args.ok() == answered) {
                __builtin_trap();
            }
        }
    }
    return 0;
}

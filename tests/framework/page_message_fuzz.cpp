#include "framework/page_message.hpp"

#include "framework/call_router.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

// The first reader of page text: any message either reads or answers one of the
// fixed refusals, only ever with this run's key, and a read payload goes back
// to the page as an envelope that is JSON again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kKey = "fuzz-key";
    const auto message = framework::read_page_message(text, kKey);
    if (!message) {
        const std::string& refusal = message.error();
        if (refusal != framework::kUnreadableMessageText && refusal != framework::kWrongInvokeKeyText &&
            refusal != framework::kMessageTooLargeText && refusal != framework::kTooManyValuesText) {
            std::abort();
        }
        return 0;
    }
    if (framework::read_page_message(text, "another-key")) {
        std::abort();
    }
    if (const auto* payload = std::get_if<nlohmann::json>(&message->payload)) {
        const std::string envelope = framework::answer_envelope(*payload);
        if (nlohmann::json::parse(envelope, nullptr, false).is_discarded()) {
            std::abort();
        }
    }
    return 0;
}

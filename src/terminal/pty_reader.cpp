#include "terminal/pty_reader.hpp"

#include "base/utf8.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <exception>
#include <string>

namespace terminal {
namespace {

// Events go to every listening page; one that cannot be sent is dropped.
void send(framework::App& app, const char* event, nlohmann::json payload) {
    framework::Host* host = app.host();
    if (host == nullptr) {
        return;
    }
    try {
        host->emit(event, std::move(payload));
    } catch (const std::exception&) {
    }
}

}  // namespace

void pty_reader(framework::App& app, std::uint32_t id, platform::PtyReader reader) {
    std::array<char, kReadSize> buffer{};
    std::string pending;
    try {
        while (const auto got = reader.read_some(buffer)) {
            pending.append(buffer.data(), *got);
            const std::size_t ready = base::utf8_ready_length(pending);
            std::string text = base::lossy_utf8(std::string_view(pending).substr(0, ready));
            pending.erase(0, ready);
            send(app, "pty-data", {{"data", std::move(text)}, {"id", id}});
        }
    } catch (const std::exception&) {
        // Out of memory ends this session's output like any read failure.
    }
    send(app, "pty-exit", {{"id", id}});
}

}  // namespace terminal

#include "terminal/pty_reader.hpp"

#include "base/utf8.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace terminal {
namespace {

// Counts the events that the pages have not taken yet.
class Outbox {
public:
    void sent() {
        std::lock_guard lock(mutex_);
        ++out_;
    }
    void taken() {
        std::lock_guard lock(mutex_);
        --out_;
        room_.notify_one();
    }
    void wait_for_room() {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] { return out_ < kEventsOut; });
    }

private:
    std::mutex mutex_;
    std::condition_variable room_;
    std::size_t out_ = 0;
};

// Output goes to every listening page as it takes it; an event that cannot be sent is dropped.
void send_output(framework::App& app, const std::shared_ptr<Outbox>& outbox, nlohmann::json payload) {
    framework::Host* host = app.host();
    if (host == nullptr) {
        return;
    }
    outbox->sent();
    try {
        host->emit_then("pty-data", std::move(payload), [outbox] { outbox->taken(); });
    } catch (const std::exception&) {
        outbox->taken();
    }
}

// The end waits for nobody, and reaches also a page that lags behind the output.
void send_end(framework::App& app, std::uint32_t id) {
    framework::Host* host = app.host();
    if (host == nullptr) {
        return;
    }
    try {
        host->emit("pty-exit", {{"id", id}});
    } catch (const std::exception&) {
        // Nobody is told; the session is gone all the same.
    }
}

bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

}  // namespace

std::string take_event_text(std::string& pending) {
    std::size_t cut = pending.size();
    if (cut > kEventBytes) {
        // Back to the start of the character that the limit would cut, unless what lies
        // before is no character's start anyway.
        cut = kEventBytes;
        for (std::size_t back = 0; back < 3 && cut > 0 && is_continuation(pending[cut]); ++back) {
            --cut;
        }
        if (is_continuation(pending[cut])) {
            cut = kEventBytes;
        }
    }
    const std::string_view front = std::string_view(pending).substr(0, cut);
    const std::size_t ready = cut == pending.size() ? base::utf8_ready_length(front) : cut;
    std::string text = base::lossy_utf8(front.substr(0, ready));
    pending.erase(0, ready);
    return text;
}

void pty_reader(framework::App& app, std::uint32_t id, platform::PtyReader reader) {
    const auto outbox = std::make_shared<Outbox>();
    std::array<char, kReadSize> buffer{};
    std::string pending;
    bool open = true;
    // Reads what the terminal holds now, up to an event's worth; false once the output ended.
    const auto take_in_what_is_there = [&] {
        while (pending.size() < kEventBytes) {
            const auto got = reader.read_ready(buffer);
            if (!got) {
                return false;
            }
            if (*got == 0) {
                return true;
            }
            pending.append(buffer.data(), *got);
        }
        return true;
    };
    try {
        while (open || base::utf8_ready_length(pending) > 0) {
            // Only with nothing to send is there a wait for output; a read that brings only
            // the start of a character still sends its (empty) event.
            if (open && base::utf8_ready_length(pending) == 0) {
                const auto got = reader.read_some(buffer);
                if (!got) {
                    open = false;
                    continue;
                }
                pending.append(buffer.data(), *got);
            }
            open = open && take_in_what_is_there();
            outbox->wait_for_room();
            open = open && take_in_what_is_there();
            send_output(app, outbox, {{"data", take_event_text(pending)}, {"id", id}});
        }
    } catch (const std::exception&) {
        // Out of memory ends this session's output like any read failure.
    }
    send_end(app, id);
}

}  // namespace terminal

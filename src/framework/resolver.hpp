#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace framework {

// What a command answers: a JSON value, or the error text the page's call is rejected with.
using Answer = std::expected<nlohmann::json, std::string>;
using AnswerSink = std::function<void(Answer)>;

// Sent when a call's resolver is dropped before anything answered, so no page promise waits for good.
inline constexpr std::string_view kDroppedCallText = "the command ended without an answer";
// Sent when a command body leaves with an exception.
inline constexpr std::string_view kFailedCallText = "the command failed with an internal error";

// Answers one page call exactly once. It is move-only, so one owner at a time
// holds the right to answer; that owner may sit on any thread. The sink is the
// bridge's, and it takes the answer to the thread that replies to the page.
class Resolver {
public:
    Resolver() = default;
    explicit Resolver(AnswerSink sink);
    Resolver(Resolver&& other) noexcept;
    Resolver& operator=(Resolver&& other) noexcept;
    Resolver(const Resolver&) = delete;
    Resolver& operator=(const Resolver&) = delete;
    ~Resolver();

    void resolve(nlohmann::json value);
    void reject(std::string text);
    // The first answer wins; later ones are ignored.
    void answer(Answer answer);

    bool pending() const { return static_cast<bool>(sink_); }

private:
    AnswerSink sink_;
};

// Runs a command body and turns an exception leaving it into the fixed failure answer.
// A breakable lock held by the body has already marked itself broken by then.
void answer_guarded(std::string_view command, Resolver& resolver, const std::function<void()>& body);

}  // namespace framework

/*
 * Treats a non-empty sink_ as the right to answer a call, and empties it when that right is used
 * or moved on. resolve, reject and the destructor all go through answer, so the rule is kept in
 * one place.
 */
#include "framework/resolver.hpp"

#include <cstdio>
#include <exception>

namespace framework {

Resolver::Resolver(AnswerSink sink) : sink_(std::move(sink)) {}

// An exchange rather than a plain move, as a moved-from std::function is not sure to be empty.
Resolver::Resolver(Resolver&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}

Resolver& Resolver::operator=(Resolver&& other) noexcept {
    if (this != &other) {
        // The call this resolver held would otherwise lose its answer.
        Resolver dropped(std::move(*this));
        sink_ = std::exchange(other.sink_, nullptr);
    }
    return *this;
}

Resolver::~Resolver() {
    if (sink_) {
        try {
            answer(std::unexpected(std::string(kDroppedCallText)));
        } catch (...) {
            // A destructor must not throw; a sink that fails here cannot reach the page anyway.
        }
    }
}

void Resolver::resolve(nlohmann::json value) {
    answer(std::move(value));
}

void Resolver::reject(std::string text) {
    answer(std::unexpected(std::move(text)));
}

void Resolver::answer(Answer answer) {
    if (!sink_) {
        return;
    }
    // Emptied before the call, so a sink that throws or reaches back here cannot lead to a second
    // answer.
    AnswerSink sink = std::exchange(sink_, nullptr);
    sink(std::move(answer));
}

// If the body has already answered or moved the resolver away, the reject here does nothing.
void answer_guarded(std::string_view command, Resolver& resolver, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "command %.*s failed: %s\n", static_cast<int>(command.size()), command.data(), e.what());
        resolver.reject(std::string(kFailedCallText));
    } catch (...) {
        std::fprintf(stderr, "command %.*s failed\n", static_cast<int>(command.size()), command.data());
        resolver.reject(std::string(kFailedCallText));
    }
}

}  // namespace framework

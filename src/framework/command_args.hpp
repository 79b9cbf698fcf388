#pragma once

#include "framework/app.hpp"
#include "framework/command_call.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace framework {

// Reads one command's arguments in the order its entry asks for them. The first
// argument that cannot be read answers the call with its text; from then on every
// read gives an empty value and `answer` does not run the body.
//
//   framework::CommandArgs args(call);
//   auto state = args.state<sysmon::MachineState>("state");
//   auto pid = args.u32("pid");
//   args.answer([&] { return sysmon::sysmon_kill(*state, pid, std::nullopt); });
class CommandArgs {
public:
    explicit CommandArgs(CommandCall& call) : call_(call) {}
    // Every failed read answers with `refusal` in place of its own text.
    CommandArgs(CommandCall& call, std::string refusal) : call_(call), refusal_(std::move(refusal)) {}

    std::string text(std::string_view key);
    std::optional<std::string> opt_text(std::string_view key);
    std::optional<double> opt_f64(std::string_view key);
    std::optional<float> opt_f32(std::string_view key);
    std::uint16_t u16(std::string_view key);
    std::optional<std::uint16_t> opt_u16(std::string_view key);
    std::uint32_t u32(std::string_view key);
    std::uint64_t u64(std::string_view key);
    std::optional<std::uint64_t> opt_u64(std::string_view key);
    std::optional<bool> opt_bool(std::string_view key);
    std::vector<std::string> text_list(std::string_view key);

    // The application-wide object of type T; the key only names it in the error text.
    template <class T>
    std::shared_ptr<T> state(std::string_view key) {
        if (failed_) {
            return nullptr;
        }
        auto found = call_.app == nullptr ? nullptr : call_.app->states().get<T>();
        if (!found) {
            fail(state_not_managed_text(key));
        }
        return found;
    }

    // The calling window and its page.
    const Caller& window();
    App& app() { return *call_.app; }

    bool ok() const { return !failed_; }

    // Runs the body and answers with its result, unless a read failed.
    template <class Body>
    requires std::is_invocable_r_v<Answer, Body>
    void answer(Body&& body) {
        if (!failed_) {
            call_.resolver.answer(std::forward<Body>(body)());
        }
    }

private:
    enum class Presence { required, optional };
    template <class T>
    using ValueReader = std::expected<T, std::string> (*)(const nlohmann::json&);

    // The argument's value, or nothing when it is not given or cannot be read.
    template <class T>
    std::optional<T> read(std::string_view key, Presence presence, ValueReader<T> reader);
    std::string state_not_managed_text(std::string_view key) const;
    std::string invalid_args_text(std::string_view key, std::string_view reason) const;
    void fail(std::string text);

    CommandCall& call_;
    std::optional<std::string> refusal_;
    bool failed_ = false;
};

}  // namespace framework

/*
 * Turns the shared sign-in into a JSON text for the credential store and back. On the way in,
 * shared_record_new checks and stamps the values, shared_record_json writes them as text and
 * write_shared_record stores that text. On the way out, read_shared_record runs every stored
 * secret through parse_shared_record, where RecordReader collects the members from parser events
 * and the same id and token rules are applied again. Nothing here takes the device lock, so a
 * caller that reads and then changes the record has to hold it across both steps.
 */
#include "shared_signin/shared_record.hpp"

#include "base/ascii.hpp"
#include "base/expected.hpp"
#include "base/json_text.hpp"
#include "shared_signin/signin_dir.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

namespace shared_signin {
namespace {

constexpr std::string_view kLabel = "Tolvi shared sign-in";

bool valid_user_id(std::string_view user_id) {
    return !user_id.empty() && user_id.size() <= 64 &&
           std::ranges::all_of(user_id, [](char c) { return base::is_ascii_alnum(c) || c == '_' || c == '-'; });
}

// Lengths count bytes, and both ends are allowed: 16 and 4096 pass, 15 and 4097 do not.
bool valid_refresh_token(std::string_view token) {
    return token.size() >= 16 && token.size() <= 4096 && !has_non_token68(token);
}

platform::CredentialKey key_of(const StoreConfig& config) {
    return {config.service, config.account};
}

// Says what a store call left in place; the store's reason never carries a secret.
void log_left(std::string_view step, const platform::LeftEntries& left) {
    if (left.locked > 0) {
        std::fprintf(stderr, "[tolvi-signin] %.*s: locked entries passed over: %zu\n", static_cast<int>(step.size()),
                     step.data(), left.locked);
    }
    if (left.stale > 0) {
        std::fprintf(stderr, "[tolvi-signin] %.*s: stale entries left for the next write: %zu (%s)\n",
                     static_cast<int>(step.size()), step.data(), left.stale, left.stale_reason.c_str());
    }
}

// Reduces a store's answer to success or its error text. Entries the store left behind are logged
// and do not turn a success into a failure.
[[nodiscard]] std::expected<void, std::string> logged(std::string_view step,
                                                      const std::expected<platform::LeftEntries, std::string>& done) {
    if (!done) {
        return base::error_of(done);
    }
    log_left(step, *done);
    return {};
}

// Reads the record's members as nlohmann's events arrive, so that a repeated
// member is seen (the DOM keeps only one) and nested values of unknown members
// are skipped without being built.
class RecordReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    // The first four values double as indexes into seen_, so their order is tied to it. unknown
    // would index past its end, which is why callers rule it out before mark().
    enum class Field { v, user_id, refresh_token, updated_at, unknown };

    std::optional<SharedRecord> record() const {
        // These are v, user_id and refresh_token. A missing updated_at is accepted and stays 0, so
        // such a record loses to one with a positive time.
        const bool have_required = seen_[0] && seen_[1] && seen_[2];
        if (!ok_ || !have_required) {
            return std::nullopt;
        }
        return record_;
    }

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t value) override {
        // A negative value wraps when cast to unsigned, so its sign is passed separately and
        // integer() tests that before trusting the unsigned form.
        return integer(value < 0, static_cast<std::uint64_t>(value), value);
    }
    bool number_unsigned(number_unsigned_t value) override {
        // A value above the int64 maximum does not survive this cast; integer() checks the
        // unsigned form before it uses the signed one.
        return integer(false, value, static_cast<std::int64_t>(value));
    }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return scalar(); }

    bool string(string_t& value) override {
        // Strings deeper down belong to an unknown member. A bare string as the whole text also
        // passes here, but it fills no field, so record() still gives nothing.
        if (depth_ != 1) {
            return true;
        }
        const Field field = next_field();
        if (field == Field::user_id) {
            record_.user_id = value;
            return mark(field);
        }
        if (field == Field::refresh_token) {
            record_.refresh_token = value;
            return mark(field);
        }
        // A string offered for v or updated_at fails the parse; one for an unknown member is
        // skipped.
        return field == Field::unknown || fail();
    }

    bool start_object(std::size_t) override { return open(false); }
    bool start_array(std::size_t) override { return open(true); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& name) override {
        // Keys of nested objects must not replace key_, which names the member whose value comes
        // next at the top level.
        if (depth_ == 1) {
            key_ = name == "v"               ? Field::v
                   : name == "user_id"       ? Field::user_id
                   : name == "refresh_token" ? Field::refresh_token
                   : name == "updated_at"    ? Field::updated_at
                                             : Field::unknown;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return fail(); }

private:
    // Returning false makes the parser stop; ok_ keeps the failure for record() as well.
    bool fail() {
        ok_ = false;
        return false;
    }

    // The field that a value at the top level fills.
    Field next_field() {
        // In an object, the key event that came just before has already named the field.
        if (!top_is_array_) {
            return key_;
        }
        static constexpr std::array kOrder{Field::v, Field::user_id, Field::refresh_token, Field::updated_at};
        // Each call uses up one array position, so it must run exactly once per top-level value.
        // In [1, id, token, 5] the 5 has index 3 and fills updated_at; a fifth value would be
        // unknown here and is turned down in close().
        const std::size_t index = index_++;
        return index < kOrder.size() ? kOrder[index] : Field::unknown;
    }

    bool mark(Field field) {
        // Catches a repeated member: a second "user_id" finds its flag set and fails the whole
        // record, so neither value wins.
        auto& seen = seen_[static_cast<std::size_t>(field)];
        if (seen) {
            return fail();
        }
        seen = true;
        return true;
    }

    // A scalar that no member of the record can take.
    bool scalar() {
        if (depth_ == 0) {
            return fail();
        }
        // The depth test comes first so that nested scalars do not advance the array position. A
        // null for updated_at fails here; it does not count as a missing member.
        return depth_ != 1 || next_field() == Field::unknown || fail();
    }

    bool integer(bool negative, std::uint64_t as_unsigned, std::int64_t as_signed) {
        if (depth_ == 0) {
            return fail();
        }
        if (depth_ != 1) {
            return true;
        }
        const Field field = next_field();
        if (field == Field::v) {
            // Checked before the narrowing cast, which would turn 300 into 44.
            if (negative || as_unsigned > std::numeric_limits<std::uint8_t>::max()) {
                return fail();
            }
            record_.v = static_cast<std::uint8_t>(as_unsigned);
            return mark(field);
        }
        if (field == Field::updated_at) {
            // The range test applies to non-negative values alone, because the wrapped form of a
            // negative one is above the limit anyway. Negative times are accepted as they are.
            if (!negative && as_unsigned > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return fail();
            }
            record_.updated_at = as_signed;
            return mark(field);
        }
        return field == Field::unknown || fail();
    }

    // A container inside the record takes its turn through next_field() just as a scalar does:
    // {"x":{}} is skipped, {"v":{}} fails.
    bool open(bool array) {
        if (depth_ == 0) {
            top_is_array_ = array;
        } else if (depth_ == 1 && next_field() != Field::unknown) {
            return fail();
        }
        ++depth_;
        return true;
    }

    bool close() {
        --depth_;
        // An array form has three or four values, never more.
        if (depth_ == 0 && top_is_array_ && (index_ < 3 || index_ > 4)) {
            return fail();
        }
        return true;
    }

    SharedRecord record_{0, {}, {}, 0};
    std::array<bool, 4> seen_{};
    Field key_ = Field::unknown;
    // Number of containers now open: 0 is outside the record, 1 directly among its values, more is
    // inside an unknown member.
    std::size_t depth_ = 0;
    std::size_t index_ = 0;
    bool top_is_array_ = false;
    bool ok_ = true;
};

}  // namespace

StoreConfig store_config() {
    return {"tolvi.desktop.signin", "shared", platform::secret_service_store()};
}

bool has_non_token68(std::string_view bytes) {
    return std::ranges::any_of(bytes, [](char c) {
        return !base::is_ascii_alnum(c) && std::string_view("+-./=_~").find(c) == std::string_view::npos;
    });
}

std::optional<SharedRecord> shared_record_new(std::string_view user_id, std::string_view refresh_token) {
    if (!valid_user_id(user_id) || !valid_refresh_token(refresh_token)) {
        return std::nullopt;
    }
    return SharedRecord{1, std::string(user_id), std::string(refresh_token), now_ms()};
}

std::string shared_record_json(const SharedRecord& record) {
    // The ordered type keeps insertion order; plain json would sort the keys and put refresh_token
    // first.
    nlohmann::ordered_json text;
    text["v"] = record.v;
    text["user_id"] = record.user_id;
    text["refresh_token"] = record.refresh_token;
    text["updated_at"] = record.updated_at;
    return base::to_json_text(text);
}

std::optional<SharedRecord> parse_shared_record(std::string_view text) {
    RecordReader reader;
    // The last argument asks for strict parsing, so text after the closing bracket fails the parse
    // too.
    if (!nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json, true)) {
        return std::nullopt;
    }
    auto record = reader.record();
    // Whatever was stored is held to the same rules as a new record, and a version other than 1
    // counts as unusable.
    if (!record || record->v != 1 || !valid_user_id(record->user_id) || !valid_refresh_token(record->refresh_token)) {
        return std::nullopt;
    }
    return record;
}

std::expected<std::optional<SharedRecord>, std::string> read_shared_record(const StoreConfig& config,
                                                                           platform::Unlock unlock) {
    auto stored = config.backend->read(key_of(config), unlock);
    if (!stored) {
        return base::error_of(std::move(stored));
    }
    log_left("read", stored->left);
    // Another tool may have left a record of its own beside ours; the newest is the sign-in.
    std::optional<SharedRecord> newest;
    for (const std::string& text : stored->secrets) {
        auto record = parse_shared_record(text);
        // Unusable texts are passed over. With times 500 and 900 the second wins; on equal times
        // the one listed first stays, since the comparison is strict.
        if (record && (!newest || record->updated_at > newest->updated_at)) {
            newest = std::move(record);
        }
    }
    // Empty when no text was usable, which is a success and differs from the store error returned
    // above.
    return newest;
}

std::expected<void, std::string> write_shared_record(const StoreConfig& config, const std::string& text) {
    return logged("write", config.backend->write(key_of(config), kLabel, text));
}

std::expected<void, std::string> delete_shared_record(const StoreConfig& config) {
    return logged("delete", config.backend->remove(key_of(config)));
}

}  // namespace shared_signin

#include "base/url.hpp"

#include "base/ascii.hpp"

#include <array>
#include <utility>
#include <vector>

#include "base/percent_encoding.hpp"
#include "base/url_host.hpp"
#include "base/utf8.hpp"

namespace base {
namespace {

constexpr std::string_view kNoBase = "relative URL without a base";
constexpr std::string_view kOpaqueBase = "relative URL with a base that cannot have one";
constexpr std::string_view kEmptyHost = "empty host";
constexpr std::string_view kInvalidPort = "invalid port number";
constexpr std::string_view kEmptyCredentialsHost = "credentials without a host";

struct SpecialScheme {
    std::string_view name;
    std::optional<std::uint16_t> default_port;
};

constexpr std::array<SpecialScheme, 6> kSpecialSchemes{{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

const SpecialScheme* find_special(std::string_view scheme) {
    for (const auto& special : kSpecialSchemes) {
        if (special.name == scheme) {
            return &special;
        }
    }
    return nullptr;
}

bool is_alpha(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

bool is_single_dot(std::string_view segment) {
    return segment == "." || equals_ignoring_ascii_case(segment, "%2e");
}

bool is_double_dot(std::string_view segment) {
    return segment == ".." || equals_ignoring_ascii_case(segment, ".%2e") ||
           equals_ignoring_ascii_case(segment, "%2e.") || equals_ignoring_ascii_case(segment, "%2e%2e");
}

bool is_drive_letter(std::string_view text) {
    return text.size() == 2 && is_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_drive_letter(std::string_view text) {
    return is_drive_letter(text) && text[1] == ':';
}

bool starts_with_drive_letter(std::string_view text) {
    if (text.size() < 2 || !is_drive_letter(text.substr(0, 2))) {
        return false;
    }
    return text.size() == 2 || std::string_view("/\\?#").find(text[2]) != std::string_view::npos;
}

// The parser's working form of a URL: the path as its list of segments.
struct Record {
    std::string scheme, username, password;
    std::optional<std::string> host;
    std::optional<std::uint16_t> port;
    std::vector<std::string> segments;
    std::optional<std::string> opaque_path;
    std::optional<std::string> query, fragment;

    bool special() const { return find_special(scheme) != nullptr; }

    void shorten_path() {
        if (scheme == "file" && segments.size() == 1 && is_normalized_drive_letter(segments[0])) {
            return;
        }
        if (!segments.empty()) {
            segments.pop_back();
        }
    }
};

Record record_of(const Url& url) {
    Record record;
    record.scheme = url.scheme;
    record.username = url.username;
    record.password = url.password;
    if (url.has_host) {
        record.host = url.host;
    }
    record.port = url.port;
    if (url.has_opaque_path) {
        record.opaque_path = url.path;
    } else if (!url.path.empty()) {
        std::string_view rest(url.path);
        rest.remove_prefix(1);
        while (true) {
            const std::size_t slash = rest.find('/');
            record.segments.emplace_back(rest.substr(0, slash));
            if (slash == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(slash + 1);
        }
    }
    if (url.has_query) {
        record.query = url.query;
    }
    if (url.has_fragment) {
        record.fragment = url.fragment;
    }
    return record;
}

Url url_of(Record&& record) {
    Url url;
    url.scheme = std::move(record.scheme);
    url.username = std::move(record.username);
    url.password = std::move(record.password);
    url.has_host = record.host.has_value();
    url.host = std::move(record.host).value_or("");
    url.port = record.port;
    if (record.opaque_path) {
        url.has_opaque_path = true;
        url.path = std::move(*record.opaque_path);
    } else {
        for (const auto& segment : record.segments) {
            url.path += "/" + segment;
        }
    }
    url.has_query = record.query.has_value();
    url.query = std::move(record.query).value_or("");
    url.has_fragment = record.fragment.has_value();
    url.fragment = std::move(record.fragment).value_or("");
    return url;
}

enum class State {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
};

constexpr int kEnd = -1;

class Parser {
public:
    Parser(std::string input, const Url* base) : input_(std::move(input)) {
        if (base != nullptr) {
            base_ = record_of(*base);
        }
    }

    std::expected<Url, std::string> run() {
        for (at_ = 0;; ++at_) {
            if (auto failure = step(current())) {
                return std::unexpected(std::move(*failure));
            }
            if (at_ >= static_cast<std::ptrdiff_t>(input_.size())) {
                break;
            }
        }
        return url_of(std::move(url_));
    }

private:
    int current() const {
        return at_ >= 0 && at_ < static_cast<std::ptrdiff_t>(input_.size())
                   ? static_cast<unsigned char>(input_[static_cast<std::size_t>(at_)])
                   : kEnd;
    }

    std::string_view remaining() const {
        const auto next = static_cast<std::size_t>(at_ + 1);
        return next < input_.size() ? std::string_view(input_).substr(next) : std::string_view();
    }

    std::string_view from_here() const {
        const auto here = static_cast<std::size_t>(at_);
        return here < input_.size() ? std::string_view(input_).substr(here) : std::string_view();
    }

    // Hands the current character to the next state.
    void reconsume(State next) {
        state_ = next;
        --at_;
    }

    bool is_slash(int c) const { return c == '/' || (url_.special() && c == '\\'); }

    std::optional<std::string> step(int c) {
        switch (state_) {
        case State::scheme_start:
            if (is_alpha(c)) {
                buffer_ += ascii_lower(static_cast<char>(c));
                state_ = State::scheme;
            } else {
                reconsume(State::no_scheme);
            }
            return std::nullopt;
        case State::scheme:
            return scheme(c);
        case State::no_scheme:
            return no_scheme(c);
        case State::special_relative_or_authority:
            if (c == '/' && remaining().starts_with('/')) {
                state_ = State::special_authority_ignore_slashes;
                ++at_;
            } else {
                reconsume(State::relative);
            }
            return std::nullopt;
        case State::path_or_authority:
            if (c == '/') {
                state_ = State::authority;
            } else {
                reconsume(State::path);
            }
            return std::nullopt;
        case State::relative:
            relative(c);
            return std::nullopt;
        case State::relative_slash:
            if (url_.special() && (c == '/' || c == '\\')) {
                state_ = State::special_authority_ignore_slashes;
            } else if (c == '/') {
                state_ = State::authority;
            } else {
                take_authority_of_base();
                reconsume(State::path);
            }
            return std::nullopt;
        case State::special_authority_slashes:
            if (c == '/' && remaining().starts_with('/')) {
                state_ = State::special_authority_ignore_slashes;
                ++at_;
            } else {
                reconsume(State::special_authority_ignore_slashes);
            }
            return std::nullopt;
        case State::special_authority_ignore_slashes:
            if (c != '/' && c != '\\') {
                reconsume(State::authority);
            }
            return std::nullopt;
        case State::authority:
            return authority(c);
        case State::host:
            return host(c);
        case State::port:
            return port(c);
        case State::file:
            file(c);
            return std::nullopt;
        case State::file_slash:
            file_slash(c);
            return std::nullopt;
        case State::file_host:
            return file_host(c);
        case State::path_start:
            path_start(c);
            return std::nullopt;
        case State::path:
            path(c);
            return std::nullopt;
        case State::opaque_path:
            opaque_path(c);
            return std::nullopt;
        case State::query:
            query(c);
            return std::nullopt;
        case State::fragment:
            if (c != kEnd) {
                percent_encode_append(*url_.fragment, std::string(1, static_cast<char>(c)), EncodeSet::fragment);
            }
            return std::nullopt;
        }
        return std::nullopt;
    }

    std::optional<std::string> scheme(int c) {
        if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
            buffer_ += ascii_lower(static_cast<char>(c));
            return std::nullopt;
        }
        if (c != ':') {
            buffer_.clear();
            state_ = State::no_scheme;
            at_ = -1;
            return std::nullopt;
        }
        url_.scheme = std::exchange(buffer_, {});
        if (url_.scheme == "file") {
            state_ = State::file;
        } else if (url_.special() && base_ && base_->scheme == url_.scheme) {
            state_ = State::special_relative_or_authority;
        } else if (url_.special()) {
            state_ = State::special_authority_slashes;
        } else if (remaining().starts_with('/')) {
            state_ = State::path_or_authority;
            ++at_;
        } else {
            url_.opaque_path.emplace();
            state_ = State::opaque_path;
        }
        return std::nullopt;
    }

    std::optional<std::string> no_scheme(int c) {
        if (!base_) {
            return std::string(kNoBase);
        }
        if (base_->opaque_path && c != '#') {
            return std::string(kOpaqueBase);
        }
        if (base_->opaque_path) {
            url_.scheme = base_->scheme;
            url_.opaque_path = base_->opaque_path;
            url_.query = base_->query;
            url_.fragment.emplace();
            state_ = State::fragment;
        } else if (base_->scheme != "file") {
            reconsume(State::relative);
        } else {
            reconsume(State::file);
        }
        return std::nullopt;
    }

    void take_authority_of_base() {
        url_.username = base_->username;
        url_.password = base_->password;
        url_.host = base_->host;
        url_.port = base_->port;
    }

    void relative(int c) {
        url_.scheme = base_->scheme;
        if (is_slash(c)) {
            state_ = State::relative_slash;
            return;
        }
        take_authority_of_base();
        url_.segments = base_->segments;
        url_.query = base_->query;
        if (c == '?') {
            url_.query.emplace();
            state_ = State::query;
        } else if (c == '#') {
            url_.fragment.emplace();
            state_ = State::fragment;
        } else if (c != kEnd) {
            url_.query.reset();
            url_.shorten_path();
            reconsume(State::path);
        }
    }

    std::optional<std::string> authority(int c) {
        if (c == '@') {
            if (at_sign_seen_) {
                buffer_ = "%40" + buffer_;
            }
            at_sign_seen_ = true;
            for (const char b : buffer_) {
                if (b == ':' && !password_token_seen_) {
                    password_token_seen_ = true;
                    continue;
                }
                percent_encode_append(password_token_seen_ ? url_.password : url_.username, std::string_view(&b, 1),
                                      EncodeSet::userinfo);
            }
            buffer_.clear();
        } else if (c == kEnd || c == '?' || c == '#' || is_slash(c)) {
            if (at_sign_seen_ && buffer_.empty()) {
                return std::string(kEmptyCredentialsHost);
            }
            at_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
            buffer_.clear();
            state_ = State::host;
        } else {
            buffer_ += static_cast<char>(c);
        }
        return std::nullopt;
    }

    std::optional<std::string> set_host(bool allow_empty) {
        if (buffer_.empty() && !allow_empty) {
            return std::string(kEmptyHost);
        }
        auto parsed = parse_host(buffer_, !url_.special());
        if (!parsed) {
            return std::move(parsed.error());
        }
        url_.host = std::move(*parsed);
        buffer_.clear();
        return std::nullopt;
    }

    std::optional<std::string> host(int c) {
        if (c == ':' && !inside_brackets_) {
            if (buffer_.empty()) {
                return std::string(kEmptyHost);
            }
            if (auto failure = set_host(false)) {
                return failure;
            }
            state_ = State::port;
        } else if (c == kEnd || c == '?' || c == '#' || is_slash(c)) {
            --at_;
            if (url_.special() && buffer_.empty()) {
                return std::string(kEmptyHost);
            }
            if (buffer_.empty()) {
                url_.host.emplace();
            } else if (auto failure = set_host(false)) {
                return failure;
            }
            state_ = State::path_start;
        } else {
            if (c == '[') {
                inside_brackets_ = true;
            }
            if (c == ']') {
                inside_brackets_ = false;
            }
            buffer_ += static_cast<char>(c);
        }
        return std::nullopt;
    }

    std::optional<std::string> port(int c) {
        if (is_digit(c)) {
            buffer_ += static_cast<char>(c);
            return std::nullopt;
        }
        if (c != kEnd && c != '?' && c != '#' && !is_slash(c)) {
            return std::string(kInvalidPort);
        }
        if (!buffer_.empty()) {
            unsigned long value = 0;
            for (const char digit : buffer_) {
                value = value * 10 + static_cast<unsigned long>(digit - '0');
                if (value > 65535) {
                    return std::string(kInvalidPort);
                }
            }
            const auto* special = find_special(url_.scheme);
            const auto number = static_cast<std::uint16_t>(value);
            if (special != nullptr && special->default_port == number) {
                url_.port.reset();
            } else {
                url_.port = number;
            }
            buffer_.clear();
        }
        reconsume(State::path_start);
        return std::nullopt;
    }

    void file(int c) {
        url_.scheme = "file";
        url_.host.emplace();
        if (c == '/' || c == '\\') {
            state_ = State::file_slash;
            return;
        }
        if (base_ && base_->scheme == "file") {
            url_.host = base_->host;
            url_.segments = base_->segments;
            url_.query = base_->query;
            if (c == '?') {
                url_.query.emplace();
                state_ = State::query;
            } else if (c == '#') {
                url_.fragment.emplace();
                state_ = State::fragment;
            } else if (c != kEnd) {
                url_.query.reset();
                if (!starts_with_drive_letter(from_here())) {
                    url_.shorten_path();
                } else {
                    url_.segments.clear();
                }
                reconsume(State::path);
            }
            return;
        }
        reconsume(State::path);
    }

    void file_slash(int c) {
        if (c == '/' || c == '\\') {
            state_ = State::file_host;
            return;
        }
        if (base_ && base_->scheme == "file") {
            url_.host = base_->host;
            if (!starts_with_drive_letter(from_here()) && !base_->segments.empty() &&
                is_normalized_drive_letter(base_->segments[0])) {
                url_.segments.push_back(base_->segments[0]);
            }
        }
        reconsume(State::path);
    }

    std::optional<std::string> file_host(int c) {
        if (c != kEnd && c != '/' && c != '\\' && c != '?' && c != '#') {
            buffer_ += static_cast<char>(c);
            return std::nullopt;
        }
        --at_;
        if (is_drive_letter(buffer_)) {
            state_ = State::path;
            return std::nullopt;
        }
        if (buffer_.empty()) {
            url_.host.emplace();
        } else {
            if (auto failure = set_host(false)) {
                return failure;
            }
            if (url_.host == "localhost") {
                url_.host.emplace();
            }
        }
        state_ = State::path_start;
        return std::nullopt;
    }

    void path_start(int c) {
        if (url_.special()) {
            state_ = State::path;
            if (c != '/' && c != '\\') {
                --at_;
            }
        } else if (c == '?') {
            url_.query.emplace();
            state_ = State::query;
        } else if (c == '#') {
            url_.fragment.emplace();
            state_ = State::fragment;
        } else if (c != kEnd) {
            state_ = State::path;
            if (c != '/') {
                --at_;
            }
        }
    }

    void path(int c) {
        if (c != kEnd && !is_slash(c) && c != '?' && c != '#') {
            percent_encode_append(buffer_, std::string(1, static_cast<char>(c)), EncodeSet::path);
            return;
        }
        const bool slash = is_slash(c);
        if (is_double_dot(buffer_)) {
            url_.shorten_path();
            if (!slash) {
                url_.segments.emplace_back();
            }
        } else if (is_single_dot(buffer_)) {
            if (!slash) {
                url_.segments.emplace_back();
            }
        } else {
            if (url_.scheme == "file" && url_.segments.empty() && is_drive_letter(buffer_)) {
                buffer_[1] = ':';
            }
            url_.segments.push_back(buffer_);
        }
        buffer_.clear();
        if (c == '?') {
            url_.query.emplace();
            state_ = State::query;
        } else if (c == '#') {
            url_.fragment.emplace();
            state_ = State::fragment;
        }
    }

    void opaque_path(int c) {
        if (c == '?') {
            url_.query.emplace();
            state_ = State::query;
        } else if (c == '#') {
            url_.fragment.emplace();
            state_ = State::fragment;
        } else if (c != kEnd) {
            percent_encode_append(*url_.opaque_path, std::string(1, static_cast<char>(c)), EncodeSet::c0_control);
        }
    }

    void query(int c) {
        if (c != kEnd && c != '#') {
            buffer_ += static_cast<char>(c);
            return;
        }
        percent_encode_append(*url_.query, buffer_, url_.special() ? EncodeSet::special_query : EncodeSet::query);
        buffer_.clear();
        if (c == '#') {
            url_.fragment.emplace();
            state_ = State::fragment;
        }
    }

    std::string input_;
    std::optional<Record> base_;
    Record url_;
    State state_ = State::scheme_start;
    std::ptrdiff_t at_ = 0;
    std::string buffer_;
    bool at_sign_seen_ = false;
    bool password_token_seen_ = false;
    bool inside_brackets_ = false;
};

// Leading and trailing C0 controls and spaces go, and so does every tab and
// newline inside, as when an address is pasted.
std::string clean_input(std::string_view input) {
    while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) {
        input.remove_prefix(1);
    }
    while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) {
        input.remove_suffix(1);
    }
    std::string out;
    out.reserve(input.size());
    for (const char c : input) {
        if (c != '\t' && c != '\n' && c != '\r') {
            out += c;
        }
    }
    return lossy_utf8(out);
}

}  // namespace

bool Url::is_special() const {
    return find_special(scheme) != nullptr;
}

std::string Url::href() const {
    std::string out = scheme + ":";
    if (has_host) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) {
                out += ":" + password;
            }
            out += "@";
        }
        out += host;
        if (port) {
            out += ":" + std::to_string(*port);
        }
    } else if (!has_opaque_path && path.starts_with("//")) {
        // Without this the first empty segment would read back as a host.
        out += "/.";
    }
    out += path;
    if (has_query) {
        out += "?" + query;
    }
    if (has_fragment) {
        out += "#" + fragment;
    }
    return out;
}

std::string Url::origin() const {
    if (scheme == "file" || !is_special()) {
        return "null";
    }
    std::string out = scheme + "://" + host;
    if (port) {
        out += ":" + std::to_string(*port);
    }
    return out;
}

std::expected<Url, std::string> parse_url(std::string_view input, const Url* base) {
    return Parser(clean_input(input), base).run();
}

}  // namespace base

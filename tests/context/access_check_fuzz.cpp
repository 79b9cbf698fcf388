// Feeds arbitrary keys, labels and page addresses to the access check and
// traps any admission that the rules could not have given.

#include "command_tables.hpp"
#include "context/access.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// Splits the input into key, label and page address at the first two line feeds, and aborts when
// an admission breaks a known rule.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Without a line feed the rest becomes the field and nothing is left, so later fields are
    // empty.
    const auto next_field = [&input] {
        const std::size_t cut = input.find('\n');
        const std::string_view field = input.substr(0, cut);
        input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
        return field;
    };
    const std::string_view key = next_field();
    const std::string_view label = next_field();
    // A leading L marks the page as local and also stays in the address text.
    const bool local = !input.empty() && input.front() == 'L';
    const context::PageOrigin origin{local, std::string(input)};

    const auto& tables = context::access_tables();
    // Without tables there would be nothing to check, so a failed start must not pass silently.
    if (!kCommandTablesStarted || !tables) {
        std::abort();
    }
    const bool admitted = !context::check_command_access(key, label, label, origin).has_value();
    const bool label_fits = label == "main" || label.starts_with("tolvi-battle-") || label.starts_with("private-");
    if (admitted && (!tables->allow.contains(key) || !label_fits)) {
        std::abort();
    }
    if (admitted && !local) {
        const auto url = base::parse_url(origin.url);
        // parse_url drops a written :443, so a port that remains is not the https default.
        if (!url || url->scheme != "https" || url->port.has_value()) {
            std::abort();
        }
    }
    return 0;
}

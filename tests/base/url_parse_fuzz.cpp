/*
 * Parses arbitrary bytes as a URL, once without a base and once against each of three fixed bases,
 * and aborts when the text of a parsed URL does not parse back to the same text.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/url.hpp"

namespace {

// A serialised URL must parse back to itself.
void check_round_trip(const base::Url& url) {
    const std::string href = url.href();
    const auto again = base::parse_url(href);
    if (!again || again->href() != href)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bases are parsed on the first call and then reused for later inputs.
    static const base::Url kBase = base::parse_url("https://user:pw@h.example:8443/a/b?q#f").value();
    static const base::Url kFileBase = base::parse_url("file:///C:/dir/file").value();
    static const base::Url kOpaqueBase = base::parse_url("tolvi:opaque?q").value();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const base::Url* base : {static_cast<const base::Url*>(nullptr), &kBase, &kFileBase, &kOpaqueBase}) {
        if (const auto url = base::parse_url(input, base))
            check_round_trip(*url);
    }
    return 0;
}

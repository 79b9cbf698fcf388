// Build-time packer: turns the local web files into a C++ source that holds
// their Brotli bodies, the sorted key table, the page script hash, the window
// icon and the plain page scripts.

#include "context/app_config.hpp"

#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Options {
    fs::path manifest;
    fs::path root;
    fs::path out;
    std::string name_space = "context::generated";
    std::optional<std::string> hash_key;
    std::optional<fs::path> icon;
    std::vector<std::pair<std::string, fs::path>> scripts;
    std::vector<std::pair<std::string, std::string>> defines;
};

struct Entry {
    std::string key;
    std::string content_type;
    std::size_t body;
    std::size_t plain_size;
};

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail("cannot read " + path.string());
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

std::string_view trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::pair<std::string, std::string> split_assignment(std::string_view arg, std::string_view what) {
    const std::size_t eq = arg.find('=');
    if (eq == std::string_view::npos || eq == 0) {
        fail(std::string(what) + " needs NAME=VALUE, got " + std::string(arg));
    }
    return {std::string(arg.substr(0, eq)), std::string(arg.substr(eq + 1))};
}

Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (i + 1 >= argc) {
            fail("missing value after " + std::string(flag));
        }
        const std::string_view value = argv[++i];
        if (flag == "--manifest") {
            options.manifest = value;
        } else if (flag == "--root") {
            options.root = value;
        } else if (flag == "--out") {
            options.out = value;
        } else if (flag == "--namespace") {
            options.name_space = value;
        } else if (flag == "--hash") {
            options.hash_key = std::string(value);
        } else if (flag == "--icon") {
            options.icon = fs::path(value);
        } else if (flag == "--script") {
            auto [name, path] = split_assignment(value, "--script");
            options.scripts.emplace_back(std::move(name), fs::path(path));
        } else if (flag == "--define") {
            options.defines.push_back(split_assignment(value, "--define"));
        } else {
            fail("unknown option " + std::string(flag));
        }
    }
    if (options.manifest.empty() || options.root.empty() || options.out.empty()) {
        fail(
            "usage: asset_pack --manifest FILE --root DIR --out FILE [--namespace NS] [--hash KEY] [--icon FILE] "
            "[--script NAME=FILE]... [--define NAME=VALUE]...");
    }
    return options;
}

// The content type follows the key's extension; an unknown one stops the build.
std::string content_type_of(std::string_view key) {
    static const std::map<std::string_view, std::string_view> kTypes = {
        {".css", "text/css"},       {".html", "text/html"}, {".ico", "image/vnd.microsoft.icon"},
        {".js", "text/javascript"}, {".png", "image/png"},  {".svg", "image/svg+xml"},
        {".woff2", "font/woff2"},
    };
    const std::size_t dot = key.rfind('.');
    const auto type = dot == std::string_view::npos ? kTypes.end() : kTypes.find(key.substr(dot));
    if (type == kTypes.end()) {
        fail("no content type for " + std::string(key));
    }
    return std::string(type->second);
}

BrotliEncoderMode mode_of(std::string_view content_type) {
    if (content_type.starts_with("text/") || content_type == "image/svg+xml") {
        return BROTLI_MODE_TEXT;
    }
    if (content_type.starts_with("font/")) {
        return BROTLI_MODE_FONT;
    }
    return BROTLI_MODE_GENERIC;
}

std::string compress(const std::string& plain, BrotliEncoderMode mode) {
    std::string out(BrotliEncoderMaxCompressedSize(plain.size()), '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, mode, plain.size(),
                               reinterpret_cast<const std::uint8_t*>(plain.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data()))) {
        fail("brotli compression failed");
    }
    out.resize(size);
    return out;
}

std::string script_hash(const std::string& plain) {
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(plain.data()), static_cast<gssize>(plain.size()));
    std::uint8_t digest[32];
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_checksum_free(checksum);
    gchar* base64 = g_base64_encode(digest, length);
    std::string hash = "'sha256-" + std::string(base64) + "'";
    g_free(base64);
    return hash;
}

std::string substitute(std::string text, const std::vector<std::pair<std::string, std::string>>& defines) {
    for (const auto& [name, value] : defines) {
        const std::string marker = "@" + name + "@";
        for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
            text.replace(at, marker.size(), value);
        }
    }
    return text;
}

// A C++ string literal of any bytes: printable ASCII as it is, other bytes as
// hex escapes closed off so that no escape runs into the next character, and a
// line break in the source after each newline.
std::string cpp_literal(std::string_view text) {
    std::string out = "\"";
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '\n') {
            out += "\\n\"\n\"";
        } else if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x\"\"", c);
            out += escape;
        }
    }
    return out + "\"";
}

void write_bytes(std::ostream& out, std::string_view name, std::string_view bytes) {
    out << "alignas(16) const unsigned char " << name << "[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out << (i % 20 == 0 ? "\n    " : "") << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ',';
    }
    // An empty array is ill-formed; the size is written separately.
    out << (bytes.empty() ? "0" : "") << "\n};\n";
}

void pack(const Options& options) {
    std::vector<Entry> entries;
    std::vector<std::string> bodies;
    std::map<std::string, std::size_t> body_of_plain;
    std::map<std::string, std::string> plain_of_key;

    // A key's bytes are one file, or several joined in the order listed: "/key = a" then "/key += b".
    std::vector<std::pair<std::string, std::string>> listed;
    std::istringstream manifest(read_file(options.manifest));
    std::string line;
    while (std::getline(manifest, line)) {
        const std::string_view text = trim(line);
        if (text.empty() || text.front() == '#') {
            continue;
        }
        const std::size_t eq = text.find('=');
        if (eq == std::string_view::npos) {
            fail("manifest line without '=': " + std::string(text));
        }
        const bool append = eq > 0 && text[eq - 1] == '+';
        const std::string key(trim(text.substr(0, append ? eq - 1 : eq)));
        const std::string file(trim(text.substr(eq + 1)));
        if (!key.starts_with('/') || file.empty()) {
            fail("bad manifest line: " + std::string(text));
        }
        if (append) {
            if (listed.empty() || listed.back().first != key) {
                fail("a joined part must follow its key's line: " + std::string(text));
            }
            listed.back().second += read_file(options.root / file);
            continue;
        }
        if (plain_of_key.contains(key)) {
            fail("key listed twice: " + key);
        }
        plain_of_key.emplace(key, std::string());
        listed.emplace_back(key, read_file(options.root / file));
    }
    for (auto& [key, plain] : listed) {
        const std::string type = content_type_of(key);
        auto [body, fresh] = body_of_plain.try_emplace(plain, bodies.size());
        if (fresh) {
            bodies.push_back(compress(plain, mode_of(type)));
        }
        entries.push_back(Entry{key, type, body->second, plain.size()});
        plain_of_key[key] = std::move(plain);
    }
    std::ranges::sort(entries, {}, &Entry::key);

    std::string hash;
    if (options.hash_key) {
        const auto plain = plain_of_key.find(*options.hash_key);
        if (plain == plain_of_key.end()) {
            fail("no asset to hash under " + *options.hash_key);
        }
        hash = script_hash(plain->second);
    }

    std::string icon;
    if (options.icon) {
        icon = read_file(*options.icon);
        if (icon.size() != context::kWindowIconBytes) {
            fail(options.icon->string() + " must hold 16x16 RGBA bytes");
        }
    }

    std::ostringstream out;
    out << "// Generated by tools/asset_pack.cpp from " << options.manifest.filename().string()
        << "; do not edit.\n#include \"context/asset_table.hpp\"\n\nnamespace " << options.name_space
        << " {\n\nnamespace {\n\n";
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        write_bytes(out, "kBody" + std::to_string(i), bodies[i]);
    }
    write_bytes(out, "kWindowIcon", icon);
    out << "\nconstexpr context::AssetEntry kEntries[] = {\n";
    for (const Entry& entry : entries) {
        out << "    {" << cpp_literal(entry.key) << ", kBody" << entry.body << ", sizeof kBody" << entry.body << ", "
            << entry.plain_size << ", " << cpp_literal(entry.content_type) << "},\n";
    }
    out << "};\n\nconstexpr context::PageScriptEntry kScripts[] = {\n";
    for (const auto& [name, path] : options.scripts) {
        const std::string text = substitute(read_file(path), options.defines);
        out << "    {" << cpp_literal(name) << ", std::string_view(" << cpp_literal(text) << ", " << text.size()
            << ")},\n";
    }
    out << "    {}\n};\n\n}  // namespace\n\n"
        << "const context::AssetPack& asset_pack() {\n"
        << "    static const context::AssetPack pack{\n"
        << "        kEntries,\n"
        << "        " << cpp_literal(hash) << ",\n"
        << "        std::span<const unsigned char>(kWindowIcon, " << icon.size() << "),\n"
        << "        std::span<const context::PageScriptEntry>(kScripts, " << options.scripts.size() << "),\n"
        << "    };\n    return pack;\n}\n\n}  // namespace " << options.name_space << "\n";

    const fs::path partial = options.out.string() + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file.flush()) {
            fail("cannot write " + partial.string());
        }
    }
    fs::rename(partial, options.out);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        pack(parse_options(argc, argv));
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "asset_pack: " << error.what() << '\n';
        return 1;
    }
}

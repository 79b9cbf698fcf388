#include "context/assets.hpp"
#include "context/app_config.hpp"
#include "read_bytes.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using context_test::read_bytes;

const std::filesystem::path kSource(TL_SOURCE_DIR);

// The files web/assets.txt lists for the key, in the order they are joined.
std::vector<std::string> listed_files(std::string_view key) {
    std::istringstream manifest(read_bytes(kSource / "web/assets.txt"));
    std::vector<std::string> files;
    for (std::string line; std::getline(manifest, line);) {
        const std::size_t eq = line.find('=');
        if (line.starts_with('#') || eq == std::string::npos) {
            continue;
        }
        std::string listed_key = line.substr(0, eq);
        std::erase_if(listed_key, [](char c) { return c == ' ' || c == '+'; });
        if (listed_key == key) {
            std::string file = line.substr(eq + 1);
            std::erase(file, ' ');
            files.push_back(file);
        }
    }
    return files;
}

std::string listed_bytes(std::string_view key) {
    std::string bytes;
    for (const std::string& file : listed_files(key)) {
        bytes += read_bytes(kSource / "web" / file);
    }
    return bytes;
}

TEST(Assets, EveryKeyRoundTripsToItsFile) {
    struct Row {
        std::string key;
        std::string file;
        std::string content_type;
    };
    const Row rows[] = {
        {"/app.js", "app/begin.js", "text/javascript"},
        {"/favicon.ico", "favicon.ico", "image/vnd.microsoft.icon"},
        {"/icon.png", "icon.png", "image/png"},
        {"/icon.svg", "icon.svg", "image/svg+xml"},
        {"/index.html", "index.html", "text/html"},
        {"/splash.html", "splash.html", "text/html"},
        {"/style.css", "style.css", "text/css"},
        {"/tolvi-logo-180.png", "tolvi-logo-180.png", "image/png"},
        {"/tolvi-logo.svg", "icon.svg", "image/svg+xml"},
        {"/vazirmatn-var.woff2", "vazirmatn.woff2", "font/woff2"},
        {"/vazirmatn.woff2", "vazirmatn.woff2", "font/woff2"},
    };
    std::vector<std::string_view> expected_keys;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        expected_keys.push_back(row.key);
        const auto asset = context::find_asset(row.key);
        ASSERT_TRUE(asset.has_value());
        EXPECT_EQ(listed_files(row.key).front(), row.file);
        // Compared as a whole so that a mismatch does not print whole files.
        EXPECT_TRUE(asset->bytes == listed_bytes(row.key));
        EXPECT_EQ(asset->content_type, row.content_type);
    }
    std::vector<std::string_view> keys;
    for (const context::AssetEntry& entry : context::generated::asset_pack().entries) {
        keys.push_back(entry.key);
    }
    EXPECT_EQ(keys, expected_keys);
    EXPECT_EQ(context::find_asset("/vazirmatn.woff2")->bytes, context::find_asset("/vazirmatn-var.woff2")->bytes);
    EXPECT_EQ(context::find_asset("/icon.svg")->bytes, context::find_asset("/tolvi-logo.svg")->bytes);
}

TEST(Assets, OnlyExactKeysAreFound) {
    for (std::string_view key : {"app.js", "/APP.JS", "/app.js/", "/App.js", "", "/", " /app.js"}) {
        EXPECT_FALSE(context::find_asset(key).has_value()) << key;
    }
    EXPECT_FALSE(context::find_asset(std::string_view("/app.js\0", 8)).has_value());
}

TEST(Assets, BadBodyGivesNothing) {
    const std::string plain = read_bytes(kSource / "web/icon.svg");
    const auto& pack = context::generated::asset_pack();
    const auto entry = std::ranges::find(pack.entries, std::string_view("/icon.svg"), &context::AssetEntry::key);
    ASSERT_NE(entry, pack.entries.end());
    const std::vector<unsigned char> body(entry->body, entry->body + entry->body_size);
    ASSERT_EQ(context::decode_body(body, plain.size()), plain);

    std::vector<unsigned char> flipped = body;
    flipped[flipped.size() / 2] ^= 0x5a;
    const std::vector<unsigned char> truncated(body.begin(), body.end() - 4);
    const std::vector<unsigned char> garbage(64, 0xff);
    for (const auto& bad : {flipped, truncated, garbage}) {
        EXPECT_EQ(context::decode_body(bad, plain.size()), std::nullopt);
    }
    EXPECT_EQ(context::decode_body(body, plain.size() - 1), std::nullopt);
    EXPECT_EQ(context::decode_body(body, plain.size() + 1), std::nullopt);
}

TEST(Assets, GlobalScriptHashIsTheAppScriptDigest) {
    const std::string app_js = listed_bytes("/app.js");
    ASSERT_GT(listed_files("/app.js").size(), 1u);
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(app_js.data()), static_cast<gssize>(app_js.size()));
    guint8 digest[32];
    gsize length = sizeof digest;
    g_checksum_get_digest(checksum, digest, &length);
    g_checksum_free(checksum);
    gchar* base64 = g_base64_encode(digest, length);
    const std::string expected = "'sha256-" + std::string(base64) + "'";
    g_free(base64);
    EXPECT_EQ(context::global_script_hash(), expected);
    EXPECT_EQ(context::global_script_hash().size(), 53u);
}

TEST(Assets, WindowIconIsTheRawFile) {
    const std::string raw = read_bytes(kSource / "web/window-icon-16.rgba");
    const auto icon = context::window_icon();
    EXPECT_EQ(std::string(icon.begin(), icon.end()), raw);
}

TEST(Assets, PageScriptsCarryTheBuildSettings) {
    struct Row {
        std::string name;
        std::string source;
    };
    const Row rows[] = {
        {"page_interface.js", "src/framework/page_interface.js"},
        {"call_world.js", "src/framework/call_world.js"},
        {"bridge.js", "src/main/bridge.js"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!std::filesystem::exists(kSource / row.source)) {
            EXPECT_EQ(context::page_script(row.name), "");
            continue;
        }
        std::string expected = read_bytes(kSource / row.source);
        expected = context_test::substitute(expected, "@MAKER_DOMAIN@", std::string(context::maker_domain()));
        expected = context_test::substitute(expected, "@PANEL_ORIGIN@", std::string(TL_PANEL_ORIGIN));
        expected = context_test::substitute(expected, "@SECOND_ORIGIN@", std::string(context::second_origin()));
        EXPECT_TRUE(context::page_script(row.name) == expected);
    }
    EXPECT_EQ(context::page_script("app.js"), "");
}

}  // namespace

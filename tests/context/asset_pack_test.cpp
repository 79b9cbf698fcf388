/*
 * Checks a small asset pack built from fixture files: lookup by key, joined files, sharing of
 * equal bodies, script placeholders and the script hash. Most expected bytes are read from the
 * fixture directory at run time and compared with what the pack returns.
 */
#include "context/assets.hpp"
#include "read_bytes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fixture {
const context::AssetPack& asset_pack();
}

namespace {

using context_test::read_bytes;

const std::filesystem::path kFixtures = std::filesystem::path(TL_SOURCE_DIR) / "tests/context/fixtures/pack";

// Gives the raw entry, which the sharing test needs to compare bodies. It returns null for an
// unknown key, so callers use keys known to be in the pack.
const context::AssetEntry* entry_of(std::string_view key) {
    for (const auto& entry : fixture::asset_pack().entries) {
        if (entry.key == key) {
            return &entry;
        }
    }
    return nullptr;
}

TEST(AssetPack, EveryFileReadsBackByteIdentical) {
    struct Row {
        std::string key;
        std::string file;
        std::string content_type;
    };
    // Rows stand in ascending key order, because their keys are compared with the order of the
    // entries in the pack.
    const Row rows[] = {
        {"/alias.html", "page.html", "text/html"},
        {"/empty.css", "empty.css", "text/css"},
        {"/joined.css", "", "text/css"},
        {"/main.js", "main.js", "text/javascript"},
        {"/one.css", "one.css", "text/css"},
        {"/page.html", "page.html", "text/html"},
        {"/sub/dot.png", "sub/dot.png", "image/png"},
        {"/twin.css", "twin.css", "text/css"},
    };
    std::vector<std::string_view> keys;
    for (const auto& entry : fixture::asset_pack().entries) {
        keys.push_back(entry.key);
    }
    std::vector<std::string_view> expected_keys;
    for (const Row& row : rows) {
        expected_keys.push_back(row.key);
        SCOPED_TRACE(row.key);
        const auto asset = context::find_in_pack(fixture::asset_pack(), row.key);
        ASSERT_TRUE(asset.has_value());
        // The key of joined files is read back by its own test.
        if (!row.file.empty()) {
            // An alias is compared with the file it stands for: /alias.html with page.html.
            EXPECT_EQ(asset->bytes, read_bytes(kFixtures / row.file));
        }
        EXPECT_EQ(asset->content_type, row.content_type);
    }
    EXPECT_EQ(keys, expected_keys) << "keys are sorted";
}

TEST(AssetPack, JoinedPartsReadBackInTheirOrder) {
    const auto asset = context::find_in_pack(fixture::asset_pack(), "/joined.css");
    ASSERT_TRUE(asset.has_value());
    // The order of the parts matters, and the type stays text/css although the second part is an
    // HTML file.
    EXPECT_EQ(asset->bytes, read_bytes(kFixtures / "one.css") + read_bytes(kFixtures / "page.html"));
    EXPECT_EQ(asset->content_type, "text/css");
}

TEST(AssetPack, EqualFilesShareOneBody) {
    EXPECT_EQ(entry_of("/one.css")->body, entry_of("/twin.css")->body);
    EXPECT_EQ(entry_of("/page.html")->body, entry_of("/alias.html")->body);
    // Different files must keep different bodies, so the checks above cannot pass merely because
    // all bodies are equal.
    EXPECT_NE(entry_of("/one.css")->body, entry_of("/page.html")->body);
}

TEST(AssetPack, ScriptsAndHash) {
    // Makes by hand the two replacements that the script from the pack must already contain.
    const std::string script = context_test::substitute(
        context_test::substitute(read_bytes(kFixtures / "script.js"), "@MAKER_DOMAIN@", "maker.test"), "@PANEL_ORIGIN@",
        "https://panel.maker.test");
    EXPECT_EQ(context::page_script_in_pack(fixture::asset_pack(), "script.js"), script);
    // A placeholder with no known value stays in the text as it is.
    EXPECT_NE(script.find("@UNKNOWN@"), std::string::npos);
    EXPECT_EQ(context::page_script_in_pack(fixture::asset_pack(), "other.js"), "");
    // From `openssl dgst -sha256 -binary main.js | base64`.
    EXPECT_EQ(fixture::asset_pack().global_script_hash, "'sha256-MlzR0jAhwbEmM83Ss8/3mi1fDQJq4D1+aUi6i8WxR68='");
    EXPECT_TRUE(fixture::asset_pack().window_icon.empty());
}

}  // namespace

/*
 * Checks which of the four kinds a preview answers with: media, text, binary or big. The extension
 * picks media, a size limit turns large media into "big", and other files are judged by a sample
 * of their first bytes. Folders and missing files come back as error texts.
 */
#include "file_manager/preview.hpp"

#include "fm_fixture.hpp"

namespace {

using nlohmann::json;

using FmPreview = FileTree;

// Uses EXPECT, since ASSERT needs a function returning void. After a failure it hands back a null
// value, so the caller's comparison fails too.
json preview(const std::string& file) {
    const auto answer = fm::fm_preview(file, {}, kFileManagerPanel);
    EXPECT_TRUE(answer) << answer.error();
    return answer.value_or(json());
}

TEST_F(FmPreview, MediaUpToTheLimit) {
    EXPECT_EQ(preview(write("photo.PNG", "abc")), (json{{"data", "YWJj"}, {"kind", "media"}, {"mime", "image/png"}}));
    EXPECT_EQ(preview(write("empty.svg")), (json{{"data", ""}, {"kind", "media"}, {"mime", "image/svg+xml"}}));
    // The limit is inclusive. Base64 writes 4 characters for 3 bytes, so 12,582,912 bytes become
    // 16,777,216 characters.
    const auto whole = preview(sparse("exact.mp4", 12'582'912));
    EXPECT_EQ(whole.at("kind"), "media");
    EXPECT_EQ(whole.at("mime"), "video/mp4");
    EXPECT_EQ(whole.at("data").get_ref<const std::string&>().size(), 16'777'216u);
    EXPECT_EQ(preview(sparse("over.mp4", 12'582'913)), (json{{"kind", "big"}}));
}

TEST_F(FmPreview, TextSamples) {
    EXPECT_EQ(preview(write("empty.txt")), (json{{"kind", "text"}, {"text", ""}, {"truncated", false}}));
    EXPECT_EQ(preview(write("Makefile", "all:\n")), (json{{"kind", "text"}, {"text", "all:\n"}, {"truncated", false}}));

    // "é" is two bytes; the sample ends after its first one.
    std::string long_text(262'143, 'a');
    // The sample holds 262,144 bytes: 262,143 letters and 0xC3, the first half of "é".
    long_text += "\xC3\xA9";
    long_text += std::string(300'000 - long_text.size(), 'b');
    const auto cut = preview(write("long.txt", long_text));
    EXPECT_EQ(cut.at("truncated"), true);
    const std::string& text = cut.at("text").get_ref<const std::string&>();
    // The cut character turns into U+FFFD, which takes 3 bytes, so the text is longer than the
    // sample.
    EXPECT_EQ(text.size(), 262'143u + 3u);
    EXPECT_TRUE(text.ends_with("a\uFFFD"));

    // A large sparse file with an extension outside the media table is only sampled.
    const auto sampled = preview(sparse("huge.json", 100'000'000));
    // Holes read as zero bytes, which mark the file as binary whatever its extension says.
    EXPECT_EQ(sampled.at("kind"), "binary");
}

// The probe covers offsets 0 to 7,999. A zero at 8,000 lies past it and stays in the text as it
// is.
TEST_F(FmPreview, ZeroBytesWithinTheProbe) {
    std::string zero_at_7999(8'100, 'x');
    zero_at_7999[7'999] = '\0';
    EXPECT_EQ(preview(write("a.dat", zero_at_7999)), (json{{"kind", "binary"}}));
    std::string zero_at_8000(8'100, 'x');
    zero_at_8000[8'000] = '\0';
    const auto text = preview(write("b.dat", zero_at_8000));
    EXPECT_EQ(text.at("kind"), "text");
    EXPECT_EQ(text.at("text").get_ref<const std::string&>()[8'000], '\0');
    EXPECT_EQ(preview(write("utf16.txt", std::string("h\0i\0", 4))), (json{{"kind", "binary"}}));
}

TEST_F(FmPreview, FailuresAndSpecialFiles) {
    EXPECT_EQ(fm::fm_preview(path("missing.png"), {}, kFileManagerPanel),
              std::unexpected("No such file or directory (os error 2)"));
    EXPECT_EQ(fm::fm_preview(folder("dir"), {}, kFileManagerPanel), std::unexpected("Is a directory (os error 21)"));
    EXPECT_EQ(fm::fm_preview(folder("pic.png"), {}, kFileManagerPanel),
              std::unexpected("Is a directory (os error 21)"));
    EXPECT_EQ(fm::fm_preview(path("dir"), {}, "https://h/app/terminal"),
              std::unexpected("file commands are only available in the File Manager app"));

    // A pipe or device is answered without being opened: neither may block or run on.
    const auto pipe = fifo("x.txt");
    EXPECT_EQ(preview(path("x.txt")), (json{{"kind", "binary"}}));
    EXPECT_FALSE(pipe->fed()) << "the preview waited for a writer";
    EXPECT_EQ(preview(link("zero.png", "/dev/zero")), (json{{"kind", "binary"}}));
}

}  // namespace

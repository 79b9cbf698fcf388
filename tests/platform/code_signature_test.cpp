/*
 * Runs the installer verifier against installers signed with throwaway certificates and checks
 * what it passes and refuses. The suite shares one set of installers, and a copy under a new name
 * goes into a folder that belongs to the single test. Each verifier gets its trust through
 * TrustAnchors: a CA file, a list of pinned signer fingerprints and two folders for Debian package
 * checks. The last test changes PATH for the whole process, so it must put the old value back
 * before it ends.
 */
#include "platform/code_signature.hpp"

#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>

#include "support/path_script.hpp"
#include "support/signed_installers.hpp"

namespace {

using platform::InstallerVerifier;
using platform::TrustAnchors;

class CodeSignatureTest : public ::testing::Test {
protected:
    // Built once for the suite and shared by its tests, so a test that needs another name makes a
    // copy with as() and leaves the originals alone.
    static void SetUpTestSuite() { installers = new test_support::SignedInstallers(); }
    static void TearDownTestSuite() { delete installers; }
    // A fatal failure here keeps the test body from running without its installers.
    void SetUp() override { ASSERT_TRUE(installers->made()); }

    // The SHA-256 of a certificate's DER form, as osslsigncode pins a signer.
    static std::string fingerprint(const std::string& pem) {
        const std::string command = "openssl x509 -in " + pem + " -outform DER | sha256sum | cut -c1-64";
        std::string out(64, '\0');
        FILE* pipe = ::popen(command.c_str(), "r");
        const std::size_t got = std::fread(out.data(), 1, out.size(), pipe);
        ::pclose(pipe);
        // A short read shortens the string, which the check for 64 digits then catches.
        out.resize(got);
        return out;
    }

    // Copies an installer under another name, since the verifier goes by the name's ending.
    std::string as(const std::string& source, const std::string& name) const {
        const std::string target = tree.path(name);
        std::filesystem::copy_file(installers->path(source), target);
        return target;
    }

    static test_support::SignedInstallers* installers;
    test_support::TempFolder tree;
};

test_support::SignedInstallers* CodeSignatureTest::installers = nullptr;

TEST_F(CodeSignatureTest, PassesOnlyAnIntactInstallerSignedUnderTheTrustedRoot) {
    const InstallerVerifier verifier(TrustAnchors{installers->test_ca(), {}, "", ""});
    EXPECT_TRUE(verifier.verify(installers->path("signed.exe")));
    EXPECT_TRUE(verifier.verify(as("signed.exe", "Setup.EXE")));
    for (const std::string name : {"unsigned.exe", "tampered.exe", "foreign.exe"}) {
        EXPECT_EQ(verifier.verify(installers->path(name)).error(), "installer signature not verified") << name;
    }
    // The system's roots do not know the throwaway CA.
    EXPECT_FALSE(InstallerVerifier(TrustAnchors{"/etc/ssl/certs/ca-certificates.crt", {}, "", ""})
                     .verify(installers->path("signed.exe")));
    // An empty CA path must refuse the file, not skip the check.
    EXPECT_FALSE(InstallerVerifier(TrustAnchors{"", {}, "", ""}).verify(installers->path("signed.exe")));
}

TEST_F(CodeSignatureTest, APinnedSignerMustBeTheOneThatSigned) {
    const std::string signer = fingerprint(installers->path("test-signer.pem"));
    const std::string other = fingerprint(installers->path("foreign-signer.pem"));
    ASSERT_EQ(signer.size(), 64u);
    // The matching pin stands second, so the whole list has to be searched.
    EXPECT_TRUE(InstallerVerifier(TrustAnchors{installers->test_ca(), {other, signer}, "", ""})
                    .verify(installers->path("signed.exe")));
    EXPECT_FALSE(
        InstallerVerifier(TrustAnchors{installers->test_ca(), {other}, "", ""}).verify(installers->path("signed.exe")));
}

TEST_F(CodeSignatureTest, KindsWithoutAVerifierAndAMissingToolAreRefused) {
    const InstallerVerifier verifier(TrustAnchors{installers->test_ca(), {}, "", ""});
    // The bytes are those of the installer that passes as signed.exe, so only the new ending can
    // cause the refusal.
    EXPECT_FALSE(verifier.verify(as("signed.exe", "tool.AppImage")));
    EXPECT_FALSE(verifier.verify(as("signed.exe", "tool.deb")));
    EXPECT_FALSE(verifier.verify(as("signed.exe", "notes.txt")));
    // debsig-verify runs with the configured policy; a package it cannot check is refused.
    EXPECT_FALSE(InstallerVerifier(TrustAnchors{"", {}, tree.root(), tree.root()}).verify(as("signed.exe", "x.deb")));

    test_support::PathScript empty("unused", "exit 0");
    // Copied into a string because setenv may invalidate the pointer that getenv returns.
    const std::string path = std::getenv("PATH");
    ::setenv("PATH", empty.folder().c_str(), 1);
    const auto answer = verifier.verify(installers->path("signed.exe"));
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(answer.error(), "installer signature not verified");
}

}  // namespace

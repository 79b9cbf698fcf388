#include "platform/code_signature.hpp"

#include <cstdio>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "platform/spawn.hpp"

namespace platform {
namespace {

constexpr std::chrono::milliseconds kToolTimeLimit{60000};

[[nodiscard]] std::expected<void, std::string> refuse(const std::string& path, std::string_view why) {
    std::fprintf(stderr, "installer refused: %s: %.*s\n", base::lossy_utf8(path).c_str(), static_cast<int>(why.size()),
                 why.data());
    return std::unexpected(std::string(kSignatureRefusal));
}

[[nodiscard]] std::expected<void, std::string> run_tool(const std::string& path, std::string_view tool,
                                                        const std::vector<std::string>& args) {
    RunOptions options;
    options.time_limit = kToolTimeLimit;
    const auto run = run_and_wait(tool, args, options);
    if (!run) {
        return refuse(path, std::string(tool) + ": " + run.error());
    }
    if (run->timed_out) {
        return refuse(path, std::string(tool) + ": time limit passed");
    }
    if (run->exit_code != 0) {
        std::string detail = base::lossy_utf8(run->err.empty() ? run->out : run->err);
        while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) {
            detail.pop_back();
        }
        const auto last_line = detail.rfind('\n');
        return refuse(path, std::string(tool) + " exit " + std::to_string(run->exit_code) + ": " +
                                (last_line == std::string::npos ? detail : detail.substr(last_line + 1)));
    }
    return {};
}

}  // namespace

TrustAnchors built_in_trust_anchors() {
    TrustAnchors anchors;
    anchors.ca_bundle = TL_CODESIGN_CA_BUNDLE;
    std::string_view pins = TL_CODESIGN_SIGNER_SHA256;
    while (!pins.empty()) {
        const auto end = pins.find(';');
        if (!pins.substr(0, end).empty()) {
            anchors.signer_sha256.emplace_back(pins.substr(0, end));
        }
        pins.remove_prefix(end == std::string_view::npos ? pins.size() : end + 1);
    }
    anchors.deb_policies = TL_DEBSIG_POLICIES_DIR;
    anchors.deb_keyrings = TL_DEBSIG_KEYRINGS_DIR;
    return anchors;
}

std::expected<void, std::string> InstallerVerifier::verify(const std::string& path) const {
    if (base::ends_with_ignoring_ascii_case(path, ".exe") || base::ends_with_ignoring_ascii_case(path, ".msi")) {
        if (anchors_.ca_bundle.empty()) {
            return refuse(path, "no trust store configured");
        }
        const std::vector<std::string> args{"verify", "-in", path, "-CAfile", anchors_.ca_bundle};
        if (anchors_.signer_sha256.empty()) {
            return run_tool(path, "osslsigncode", args);
        }
        // osslsigncode takes one pinned signer per run; any pinned signer will do.
        std::expected<void, std::string> verified = std::unexpected(std::string(kSignatureRefusal));
        for (const auto& pin : anchors_.signer_sha256) {
            auto pinned = args;
            pinned.insert(pinned.end(), {"-require-leaf-hash", "sha256:" + pin});
            verified = run_tool(path, "osslsigncode", pinned);
            if (verified) {
                break;
            }
        }
        return verified;
    }
    if (base::ends_with_ignoring_ascii_case(path, ".deb")) {
        if (anchors_.deb_policies.empty() || anchors_.deb_keyrings.empty()) {
            return refuse(path, "no package signing policy configured");
        }
        return run_tool(path, "debsig-verify",
                        {"--policies-dir", anchors_.deb_policies, "--keyrings-dir", anchors_.deb_keyrings, path});
    }
    return refuse(path, "no verifier for this kind of installer");
}

}  // namespace platform

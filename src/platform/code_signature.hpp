#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::string_view kSignatureRefusal = "installer signature not verified";

// Whom an installer's signature must lead to. The shipped values are build settings.
struct TrustAnchors {
    // PEM bundle of the roots that Windows installers (.exe, .msi) must chain to.
    std::string ca_bundle;
    // SHA-256 of the allowed signing certificates, in hex; empty accepts any signer under the roots.
    std::vector<std::string> signer_sha256;
    // debsig-verify's policy and keyring folders for .deb packages; empty refuses every package.
    std::string deb_policies;
    std::string deb_keyrings;
};

// The trust anchors of this build.
TrustAnchors built_in_trust_anchors();

// Checks an installer's code signature before it may be started. It fails closed: a
// missing tool, a tool error, a time-out or a kind without a verifier is a refusal.
class InstallerVerifier {
public:
    explicit InstallerVerifier(TrustAnchors anchors = built_in_trust_anchors()) : anchors_(std::move(anchors)) {}

    // Nothing, or kSignatureRefusal; the reason goes to stderr only.
    [[nodiscard]] std::expected<void, std::string> verify(const std::string& path) const;

private:
    TrustAnchors anchors_;
};

}  // namespace platform

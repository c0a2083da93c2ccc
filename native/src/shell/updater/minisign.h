#pragma once
// Checking a package against a minisign signature with a trusted public key.
//
// Only prehashed signatures ("ED": Ed25519 over the package's BLAKE2b-512
// hash) are accepted, and the trusted comment must carry a valid signature
// too, since it is signed together with the package's signature. The key id
// in the signature is compared with the key's before any cryptography, so a
// package signed with another key gets its own text.
#include <expected>
#include <string>
#include <string_view>

namespace tavro::shell::updater {

inline constexpr std::string_view kSignatureFailed = "The signature verification failed";
inline constexpr std::string_view kDifferentKey =
    "The signature was created with a different key than the one provided";

// `public_key` is the key as configured: the base64 text of a whole minisign
// public-key file, or the key's own base64 line. `signature` is the text of
// a minisign signature file, or that text base64-encoded.
std::expected<void, std::string> verify_minisign(std::string_view package,
                                                 std::string_view signature,
                                                 std::string_view public_key);

}  // namespace tavro::shell::updater

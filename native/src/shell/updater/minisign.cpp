/*
 * Decides whether a package was signed by the holder of the configured key. The key and signature
 * texts are first unwrapped from an optional outer base64 layer, then split into lines and decoded
 * into fixed-size fields. Verification compares the key ids and the algorithm, then checks one
 * signature over the package's hash and a second one over the first signature and its comment.
 * Parsing failures travel as empty optionals and become error texts only in verify_minisign.
 */
#include "shell/updater/minisign.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace tavro::shell::updater {
namespace {

constexpr std::size_t kKeyIdBytes = 8;

// The decoded key line holds two algorithm bytes, the 8-byte id and the 32-byte key, 42 bytes in
// all. The algorithm is checked while reading and not kept.
struct PublicKey {
  std::array<unsigned char, kKeyIdBytes> key_id;
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> key;
};

// The first three fields come from one decoded line of 2 + 8 + 64 = 74 bytes, in this order. The
// global signature has a line of its own.
struct Signature {
  std::array<unsigned char, 2> algorithm;
  std::array<unsigned char, kKeyIdBytes> key_id;
  std::array<unsigned char, crypto_sign_BYTES> signature;
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<unsigned char, crypto_sign_BYTES> global_signature;
};

// Strict decoding: no characters are ignored and no end pointer is taken, so a stray space or
// trailing text makes the whole input fail.
std::optional<std::string> from_base64(std::string_view text) {
  if (sodium_init() < 0) return std::nullopt;
  // Room for the largest result: a key line of 56 characters gets 45 bytes and uses 42. The string
  // is then cut to the decoded length.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(length);
  return out;
}

std::string_view trim_line_end(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  return line;
}

// The views point into text, which must outlive them. A final line end adds no empty line, so
// "a\nb\n" gives two lines, while blank lines in between are kept.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    lines.push_back(trim_line_end(text.substr(0, end)));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A whole file given base64-encoded is decoded first; a plain one is kept.
std::string unwrap(std::string_view text, std::string_view first_line_prefix) {
  if (text.starts_with(first_line_prefix)) return std::string(text);
  std::string compact;
  for (char c : text)
    if (c != '\n' && c != '\r' && c != ' ') compact.push_back(c);
  // A bare key line is valid base64 too, but it does not decode to the expected prefix, so it is
  // returned unchanged for the caller to read.
  if (auto decoded = from_base64(compact); decoded && decoded->starts_with(first_line_prefix))
    return *decoded;
  return std::string(text);
}

std::optional<PublicKey> read_public_key(std::string_view configured) {
  // Keeps the unwrapped text alive, since line and lines are only views into it.
  const std::string text = unwrap(configured, "untrusted comment:");
  std::string_view line = text;
  if (line.starts_with("untrusted comment:")) {
    const auto lines = split_lines(text);
    if (lines.size() < 2) return std::nullopt;
    line = lines[1];
  } else {
    line = trim_line_end(line);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\n')) line.remove_prefix(1);
    while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  }
  const auto raw = from_base64(line);
  // The length is checked before the copies below, which rely on it to stay within the decoded
  // bytes.
  if (!raw || raw->size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES) return std::nullopt;
  if ((*raw)[0] != 'E' || (*raw)[1] != 'd') return std::nullopt;
  PublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, kKeyIdBytes);
  std::memcpy(key.key.data(), raw->data() + 2 + kKeyIdBytes, key.key.size());
  return key;
}

std::optional<Signature> read_signature(std::string_view given) {
  const std::string text = unwrap(given, "untrusted comment:");
  const auto lines = split_lines(text);
  // Four lines are needed: untrusted comment, signature, trusted comment and global signature.
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:")) return std::nullopt;
  constexpr std::string_view kTrusted = "trusted comment: ";
  if (!lines[2].starts_with(kTrusted)) return std::nullopt;
  // Blank lines after the fourth are tolerated; other text there makes the signature unreadable.
  for (std::size_t i = 4; i < lines.size(); ++i)
    if (!lines[i].empty()) return std::nullopt;
  const auto raw = from_base64(lines[1]);
  const auto global = from_base64(lines[3]);
  if (!raw || raw->size() != 2 + kKeyIdBytes + crypto_sign_BYTES) return std::nullopt;
  if (!global || global->size() != crypto_sign_BYTES) return std::nullopt;
  Signature sig;
  std::memcpy(sig.algorithm.data(), raw->data(), 2);
  std::memcpy(sig.key_id.data(), raw->data() + 2, kKeyIdBytes);
  std::memcpy(sig.signature.data(), raw->data() + 2 + kKeyIdBytes, crypto_sign_BYTES);
  // The label is cut off because the global signature covers only the text behind it.
  sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  std::memcpy(sig.global_signature.data(), global->data(), crypto_sign_BYTES);
  return sig;
}

}  // namespace

std::expected<void, std::string> verify_minisign(std::string_view package,
                                                 std::string_view signature,
                                                 std::string_view public_key) {
  // Repeated initialization is harmless: libsodium returns 1 when it is already set up, and only a
  // negative result is a failure.
  if (sodium_init() < 0) return std::unexpected(std::string(kSignatureFailed));
  const auto key = read_public_key(public_key);
  if (!key) return std::unexpected(std::string("The updater public key could not be read"));
  const auto sig = read_signature(signature);
  if (!sig) return std::unexpected(std::string("The signature could not be read"));
  if (sig->key_id != key->key_id) return std::unexpected(std::string(kDifferentKey));
  // Legacy signatures over the raw package ("Ed") are refused: every release
  // is signed prehashed, and accepting both would let a downgrade of the
  // algorithm through.
  if (sig->algorithm[0] != 'E' || sig->algorithm[1] != 'D')
    return std::unexpected(std::string(kSignatureFailed));

  std::array<unsigned char, crypto_generichash_BYTES_MAX> hash;
  // The null key of length 0 selects the plain, unkeyed hash, here at its full 64 bytes.
  crypto_generichash(hash.data(), hash.size(),
                     reinterpret_cast<const unsigned char*>(package.data()), package.size(),
                     nullptr, 0);
  // The signature covers the 64-byte hash, so the package bytes themselves are not passed here.
  if (crypto_sign_verify_detached(sig->signature.data(), hash.data(), hash.size(),
                                  key->key.data()) != 0)
    return std::unexpected(std::string(kSignatureFailed));

  // The signed message is the 64 raw signature bytes followed directly by the comment. This ties
  // the comment to this one signature, so neither can be exchanged alone.
  std::string global(sig->signature.begin(), sig->signature.end());
  global += sig->trusted_comment;
  if (crypto_sign_verify_detached(sig->global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(global.data()),
                                  global.size(), key->key.data()) != 0)
    return std::unexpected(std::string(kSignatureFailed));
  return {};
}

}  // namespace tavro::shell::updater

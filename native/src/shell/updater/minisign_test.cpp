/*
 * Runs verify_minisign over signatures made by the minisign tool and over altered copies of them.
 * One package is signed with a trusted key, with a second key and in the legacy form; the helpers
 * then swap single lines or bytes to build forgeries. A table pairs each input with its exact
 * error text, so a refusal for the wrong reason fails as well.
 */
#include "shell/updater/minisign.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include "support/minisign_fixture.h"
#include "support/temp_dir.h"

namespace tavro::shell::updater {
namespace {

using testing::make_minisign_key;
using testing::minisign_sign;

// The reported length includes a terminating NUL: 3 bytes need 4 characters and so give 5, and the
// last one is removed again.
std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();  // the terminating NUL
  return out;
}

// The second line of a minisign file.
std::string line(const std::string& text, int n) {
  // Counting starts at 0, so n = 1 gives the second line. The text must have that many line ends.
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

// Replaces line n, counted from 0, and keeps its line end, so the other lines stay as they were.
std::string replace_line(const std::string& text, int n, const std::string& with) {
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) start = text.find('\n', start) + 1;
  std::string out = text;
  out.replace(start, text.find('\n', start) - start, with);
  return out;
}

TEST(Minisign, VerifiesOnlyTheSignedPackageWithTheTrustedKey) {
  ASSERT_GE(sodium_init(), 0);
  testing::TempDir dir;
  const auto key = make_minisign_key(dir.path(), "release");
  const auto other = make_minisign_key(dir.path(), "other");
  // An empty key file means that no key could be made, which would make every later case
  // meaningless.
  ASSERT_FALSE(key.public_file.empty()) << "the minisign tool is needed";
  const std::string package = "#!/bin/sh\necho new version\n";
  const auto file = dir.path() / "package";
  testing::write_all(file, package);
  const std::string good = minisign_sign(key, file);
  const std::string by_other = minisign_sign(other, file);
  const std::string legacy = minisign_sign(key, file, /*legacy=*/true);

  // The other key's signature with the trusted key's id copied into it.
  std::string raw_other, raw_good;
  {
    // The decoded bytes are never longer than the base64 text, so its size is enough for the
    // buffer.
    auto decode = [](const std::string& b64) {
      std::string out(b64.size(), '\0');
      std::size_t len = 0;
      sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), b64.data(),
                        b64.size(), nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL);
      out.resize(len);
      return out;
    };
    raw_other = decode(line(by_other, 1));
    raw_good = decode(line(good, 1));
  }
  std::string copied_id = raw_other;
  // Bytes 2 to 9 hold the key id, after the two algorithm bytes. The forgery passes the id
  // comparison and must be stopped by the signature check itself.
  copied_id.replace(2, 8, raw_good.substr(2, 8));
  const std::string forged_id = replace_line(by_other, 1, base64(copied_id));

  std::string flipped = package;
  // Changes one bit of the "n" in "/bin", which makes it "o"; the length stays the same.
  flipped[5] ^= 0x01;

  const std::string pub = key.public_file;
  const std::string pub_b64 = base64(pub);  // how the build setting carries it
  struct Case {
    const char* name;
    std::string package, signature, key;
    std::string error;  // empty: verified
  } cases[] = {
      {"good", package, good, pub_b64, ""},
      {"good, plain key file and base64 signature", package, base64(good), pub, ""},
      {"good, key line only", package, good, line(pub, 1), ""},
      {"one flipped byte", flipped, good, pub_b64, std::string(kSignatureFailed)},
      {"another key", package, by_other, pub_b64, std::string(kDifferentKey)},
      {"copied key id, another key", package, forged_id, pub_b64, std::string(kSignatureFailed)},
      {"edited trusted comment", package, replace_line(good, 2, "trusted comment: release 2"),
       pub_b64, std::string(kSignatureFailed)},
      {"malformed", package, "untrusted comment: x\nnot base64\n", pub_b64,
       "The signature could not be read"},
      {"truncated", package, good.substr(0, good.size() / 2), pub_b64,
       "The signature could not be read"},
      {"empty", package, "", pub_b64, "The signature could not be read"},
      {"legacy, not prehashed", package, legacy, pub_b64, std::string(kSignatureFailed)},
      {"unreadable key", package, good, "abc", "The updater public key could not be read"},
  };
  for (const auto& c : cases) {
    const auto result = verify_minisign(c.package, c.signature, c.key);
    // Success is mapped to an empty string, so one comparison covers both outcomes and a failure
    // prints the text that came back.
    EXPECT_EQ(result ? std::string() : result.error(), c.error) << c.name;
  }
}

}  // namespace
}  // namespace tavro::shell::updater

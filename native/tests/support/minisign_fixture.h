#pragma once
// Key pairs and signatures made with the minisign tool at test time, in a
// temporary folder of the test's own.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tavro::testing {

inline std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_all(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct MinisignKey {
  std::filesystem::path secret;
  std::string public_file;  // the public-key file's text
};

inline bool run_quiet(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1 </dev/null").c_str()) == 0;
}

// A new unencrypted key pair named `name` in `dir`.
inline MinisignKey make_minisign_key(const std::filesystem::path& dir, const std::string& name) {
  const auto pub = dir / (name + ".pub");
  const auto sec = dir / (name + ".key");
  run_quiet("minisign -G -W -f -p '" + pub.string() + "' -s '" + sec.string() + "'");
  return {sec, read_all(pub)};
}

// The signature file's text for `file`; `legacy` signs the raw bytes.
inline std::string minisign_sign(const MinisignKey& key, const std::filesystem::path& file,
                                 bool legacy = false) {
  const auto sig = file.string() + ".minisig";
  run_quiet(std::string("minisign -S ") + (legacy ? "-l " : "") + "-s '" + key.secret.string() +
            "' -t 'release' -x '" + sig + "' -m '" + file.string() + "'");
  return read_all(sig);
}

}  // namespace tavro::testing

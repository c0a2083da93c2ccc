#pragma once
// Build-time embedding of the page: every file of the build output becomes
// one Brotli-compressed entry keyed by its '/'-separated path, and every
// script contributes its CSP hash source.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tavro::embed {

struct Entry {
  std::string key;         // "/index.html", "/assets/…"
  std::string compressed;  // Brotli
  size_t original_size = 0;
};

struct Bundle {
  std::vector<Entry> entries;  // sorted by key
  std::vector<std::string> script_hashes;
  std::map<std::string, std::vector<std::string>> inline_hashes;  // per HTML key
};

// "'sha256-" + base64(SHA-256(bytes)) + "'".
std::string hash_source(const std::string& bytes);

// The text of every inline <script> (one without a src attribute).
std::vector<std::string> inline_scripts(const std::string& html);

Bundle scan(const std::filesystem::path& dir, int quality = 11);

// Writes the blob file and the C++ and assembler sources that carry it.
void write_sources(const Bundle& bundle, const std::filesystem::path& out_dir);

// Scans `dir` and writes its sources into `out_dir`, unless they were written
// there from the same files by the same tool (`tool`: its identity, e.g. the
// tool's own bytes) and are all still there. Answers whether it wrote. The
// page's build rewrites identical files on every build; compressing them again
// takes seconds and would rebuild and relink every program that carries them.
bool embed_if_changed(const std::filesystem::path& dir, const std::filesystem::path& out_dir,
                      const std::string& tool, int quality = 11);

}  // namespace tavro::embed

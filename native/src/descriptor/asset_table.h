#pragma once
// The page files carried inside the executable: a sorted table of
// Brotli-compressed entries in one blob, looked up by key, decompressed on
// each request.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/context.h"

namespace tavro::descriptor {

struct AssetRecord {
  const char* key;
  size_t offset;
  size_t size;
};

struct InlineHashRecord {
  const char* key;
  const char* const* hashes;  // null-terminated
};

struct AssetTable {
  const unsigned char* blob;
  const AssetRecord* records;  // sorted by key
  size_t count;
  const char* const* script_hashes;
  size_t script_hash_count;
  const InlineHashRecord* inline_hashes;  // ends with a null key
};

// The table generated from the page's build output.
const AssetTable& embedded_assets();

// Serves a table to the shell: a failed Brotli decode counts as a miss.
class EmbeddedAssets final : public shell::AssetProvider {
 public:
  explicit EmbeddedAssets(const AssetTable& table) : table_(table) {}
  std::optional<std::string> get(std::string_view key) const override;
  std::vector<std::string> keys() const override;
  std::vector<std::string> csp_hashes(std::string_view html_key) const override;

 private:
  const AssetTable& table_;
};

// Decompresses one Brotli stream; none when it is corrupt.
std::optional<std::string> brotli_decode(std::string_view compressed);

}  // namespace tavro::descriptor

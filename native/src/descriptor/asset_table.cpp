/*
 * Finds a key in the sorted record table by binary search, cuts that entry's bytes out of the
 * shared blob and decodes them into a string the caller owns. The table is only read and no
 * decoded text is kept, so calls share no changing state. A missing key and a stream that fails to
 * decode give the same empty answer.
 */
#include "descriptor/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace tavro::descriptor {

std::optional<std::string> brotli_decode(std::string_view compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;
  std::string out;
  const uint8_t* next_in = reinterpret_cast<const uint8_t*>(compressed.data());
  size_t avail_in = compressed.size();
  uint8_t buffer[1 << 16];
  for (;;) {
    uint8_t* next_out = buffer;
    size_t avail_out = sizeof buffer;
    const BrotliDecoderResult r = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in,
                                                                &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - avail_out);
    // Input left over after the end of the stream counts as corrupt too.
    if (r == BROTLI_DECODER_RESULT_SUCCESS)
      return avail_in == 0 ? std::optional(out) : std::nullopt;
    if (r == BROTLI_DECODER_RESULT_ERROR) return std::nullopt;
    // All the input was handed over at the start, so wanting more means a truncated stream. The
    // remaining result, a full buffer, goes round again.
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return std::nullopt;
  }
}

std::optional<std::string> EmbeddedAssets::get(std::string_view key) const {
  const AssetRecord* begin = table_.records;
  const AssetRecord* end = table_.records + table_.count;
  const AssetRecord* it = std::lower_bound(
      begin, end, key, [](const AssetRecord& r, std::string_view k) { return r.key < k; });
  // The search stops at the first key not less than the one asked for, which may be a neighbour.
  if (it == end || std::string_view(it->key) != key) return std::nullopt;
  return brotli_decode(
      std::string_view(reinterpret_cast<const char*>(table_.blob) + it->offset, it->size));
}

std::vector<std::string> EmbeddedAssets::keys() const {
  std::vector<std::string> out;
  out.reserve(table_.count);
  for (size_t i = 0; i < table_.count; ++i) out.emplace_back(table_.records[i].key);
  return out;
}

std::vector<std::string> EmbeddedAssets::csp_hashes(std::string_view html_key) const {
  std::vector<std::string> out(table_.script_hashes,
                               table_.script_hashes + table_.script_hash_count);
  for (const InlineHashRecord* r = table_.inline_hashes; r && r->key; ++r)
    if (html_key == r->key)
      for (const char* const* h = r->hashes; *h; ++h) out.emplace_back(*h);
  return out;
}

}  // namespace tavro::descriptor

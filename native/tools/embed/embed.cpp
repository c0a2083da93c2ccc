#include "embed.h"

#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavro::embed {
namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string compress(const std::string& bytes, int quality) {
  size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) size = bytes.size() + 1024;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data())))
    throw std::runtime_error("brotli compression failed");
  out.resize(size);
  return out;
}

bool is_script(const std::string& key) { return key.ends_with(".js") || key.ends_with(".mjs"); }

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string c_string(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// A digest of the tool, the output folder (the sources name the blob by its
// path) and every file of `dir`: its path and its bytes, in path order.
std::string inputs_digest(const fs::path& dir, const fs::path& out_dir, const std::string& tool) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
  auto add = [&](const std::string& part) {
    const std::string size = std::to_string(part.size()) + ":";
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(size.data()),
                              size.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(part.data()),
                              part.size());
  };
  add(tool);
  add(fs::absolute(out_dir).string());
  for (const auto& file : files) {
    add(fs::relative(file, dir).generic_string());
    add(read_all(file));
  }
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash_final(&state, digest, sizeof digest);
  char hex[crypto_generichash_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

}  // namespace

std::string hash_source(const std::string& bytes) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return std::string("'sha256-") + b64 + "'";
}

std::vector<std::string> inline_scripts(const std::string& html) {
  std::vector<std::string> scripts;
  const std::string low = lower(html);
  size_t pos = 0;
  while ((pos = low.find("<script", pos)) != std::string::npos) {
    const size_t tag_end = low.find('>', pos);
    if (tag_end == std::string::npos) break;
    const std::string tag = low.substr(pos, tag_end - pos);
    const size_t close = low.find("</script", tag_end);
    if (close == std::string::npos) break;
    const bool has_src = tag.find(" src=") != std::string::npos ||
                         tag.find("\tsrc=") != std::string::npos ||
                         tag.find("\nsrc=") != std::string::npos;
    if (!has_src) scripts.push_back(html.substr(tag_end + 1, close - tag_end - 1));
    pos = close + 1;
  }
  return scripts;
}

Bundle scan(const fs::path& dir, int quality) {
  if (!fs::is_directory(dir)) throw std::runtime_error("not a folder: " + dir.string());
  Bundle bundle;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files.push_back(e.path());
  for (const auto& file : files) {
    std::string key = "/" + fs::relative(file, dir).generic_string();
    std::string bytes = read_all(file);
    if (is_script(key)) bundle.script_hashes.push_back(hash_source(bytes));
    if (key.ends_with(".html")) {
      auto& list = bundle.inline_hashes[key];
      for (const auto& script : inline_scripts(bytes)) list.push_back(hash_source(script));
    }
    bundle.entries.push_back({key, compress(bytes, quality), bytes.size()});
  }
  std::sort(bundle.entries.begin(), bundle.entries.end(),
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
  std::sort(bundle.script_hashes.begin(), bundle.script_hashes.end());
  return bundle;
}

void write_sources(const Bundle& bundle, const fs::path& out_dir) {
  fs::create_directories(out_dir);
  const fs::path blob_path = fs::absolute(out_dir / "assets.bin");
  std::ofstream blob(blob_path, std::ios::binary);
  std::ostringstream table;
  size_t offset = 0;
  for (const auto& e : bundle.entries) {
    blob.write(e.compressed.data(), static_cast<std::streamsize>(e.compressed.size()));
    table << "    {" << c_string(e.key) << ", " << offset << "u, " << e.compressed.size()
          << "u},\n";
    offset += e.compressed.size();
  }
  blob.close();

  std::ofstream s(out_dir / "assets_blob.S");
  s << "    .section .rodata\n"
    << "    .global tavro_assets_blob\n"
    << "    .balign 16\n"
    << "tavro_assets_blob:\n"
    << "    .incbin " << c_string(blob_path.string()) << "\n"
    << "    .byte 0\n"
    << "    .section .note.GNU-stack,\"\",@progbits\n";

  std::ofstream c(out_dir / "assets_table.cpp");
  c << "// Generated from the page's build output. Do not edit.\n"
    << "#include \"descriptor/asset_table.h\"\n\n"
    << "extern \"C\" const unsigned char tavro_assets_blob[];\n\n"
    << "namespace tavro::descriptor {\n\n"
    << "static const AssetRecord kRecords[] = {\n"
    << table.str() << "};\n\n"
    << "static const char* const kScriptHashes[] = {\n";
  for (const auto& h : bundle.script_hashes) c << "    " << c_string(h) << ",\n";
  c << "    nullptr};\n\n";
  for (const auto& [key, hashes] : bundle.inline_hashes) {
    c << "static const char* const kInline" << std::hash<std::string>{}(key) << "[] = {";
    for (const auto& h : hashes) c << c_string(h) << ", ";
    c << "nullptr};\n";
  }
  c << "\nstatic const InlineHashRecord kInline[] = {\n";
  for (const auto& [key, hashes] : bundle.inline_hashes)
    c << "    {" << c_string(key) << ", kInline" << std::hash<std::string>{}(key) << "},\n";
  c << "    {nullptr, nullptr}};\n\n"
    << "const AssetTable& embedded_assets() {\n"
    << "  static const AssetTable table{tavro_assets_blob, kRecords, " << bundle.entries.size()
    << "u, kScriptHashes, " << bundle.script_hashes.size() << "u, kInline};\n"
    << "  return table;\n}\n\n}  // namespace tavro::descriptor\n";
}

bool embed_if_changed(const fs::path& dir, const fs::path& out_dir, const std::string& tool,
                      int quality) {
  if (!fs::is_directory(dir)) throw std::runtime_error("not a folder: " + dir.string());
  const std::string digest = inputs_digest(dir, out_dir, tool);
  const fs::path stamp = out_dir / "inputs.digest";
  bool whole = fs::exists(stamp);
  for (const char* name : {"assets.bin", "assets_blob.S", "assets_table.cpp"})
    whole = whole && fs::exists(out_dir / name);
  if (whole && read_all(stamp) == digest) return false;
  // The stamp goes first and last: sources cut off midway are never taken
  // for whole ones.
  fs::remove(stamp);
  write_sources(scan(dir, quality), out_dir);
  std::ofstream(stamp, std::ios::binary) << digest;
  return true;
}

}  // namespace tavro::embed

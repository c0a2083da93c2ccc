// The build-time embedding and the serving of the embedded page, on a small
// fixture: what a request path gets, with which type and policy header.
#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "descriptor/asset_table.h"
#include "embed.h"
#include "platform/glib_holders.h"
#include "shell/asset_server.h"
#include "support/temp_dir.h"

namespace tavro {
namespace {

// Fixture writes a three-file page to a temporary folder, scans it with the embedding tool and
// joins the compressed entries into one in-memory blob that an AssetTable describes. The serving
// tests read that table through EmbeddedAssets and pass it to serve_asset with this policy,
// checking the key, type and policy that come back. The rebuild test uses no Fixture: it runs
// embed_if_changed on folders on disk and watches whether the generated sources are written. The
// remaining tests call the script finder, the policy extension and the type lookup directly on
// literal input.
constexpr const char* kPolicy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; img-src 'self' "
    "data:; script-src 'self'";

// Creates the parent folders first, because an ofstream does not make them. An existing file is
// replaced whole, which the rebuild test relies on to change a file's bytes.
void write(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// SHA-256 and base64 through GLib, independent of the embedding tool.
std::string glib_hash_source(const std::string& bytes) {
  guint8 digest[32];
  // In and out: the buffer's room going in, the number of digest bytes written coming out, which
  // is the length that base64 then encodes.
  gsize len = sizeof digest;
  const platform::Held<GChecksum, g_checksum_free> sum{g_checksum_new(G_CHECKSUM_SHA256)};
  g_checksum_update(sum.get(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  g_checksum_get_digest(sum.get(), digest, &len);
  const platform::GCharPtr b64{g_base64_encode(digest, len)};
  // The single quotes are part of a policy's hash source, so they belong to the expected text.
  return std::string("'sha256-") + b64.get() + "'";
}

const std::string kIndex =
    "<!doctype html><html><head><script type=\"module\" crossorigin src=\"/assets/app.js\">"
    "</script></head><body><div id=\"root\"></div></body></html>";
const std::string kScript = "console.log('tavro');\n";
const std::string kStyle = "body { color: red; }\n";

// Owns everything the table points into: keys and hashes live in bundle, compressed bytes in blob.
// The table holds bare pointers, so these members must stay unchanged once the constructor has
// built it, and the Fixture must outlive any EmbeddedAssets made from it.
struct Fixture {
  testing::TempDir dir;
  embed::Bundle bundle;
  std::string blob;
  std::vector<descriptor::AssetRecord> records;
  std::vector<const char*> hashes;
  descriptor::InlineHashRecord no_inline[1] = {{nullptr, nullptr}};
  std::unique_ptr<descriptor::AssetTable> table;

  explicit Fixture(bool corrupt_script = false) {
    write(dir / "index.html", kIndex);
    write(dir / "assets/app.js", kScript);
    write(dir / "assets/app.css", kStyle);
    bundle = embed::scan(dir.path(), 5);
    for (auto& e : bundle.entries) {
      std::string bytes = e.compressed;
      if (corrupt_script && e.key == "/assets/app.js") bytes = "not brotli at all";
      // The offset is the blob's size before this entry is appended: the first record starts at 0,
      // the second at the first one's length. The size is that of the bytes really stored, so a
      // replaced script does not shift the entries after it.
      records.push_back({e.key.c_str(), blob.size(), bytes.size()});
      blob += bytes;
    }
    for (auto& h : bundle.script_hashes) hashes.push_back(h.c_str());
    // Built last, since appending to blob, records or hashes can move their storage and leave
    // earlier pointers dangling.
    table = std::make_unique<descriptor::AssetTable>(
        descriptor::AssetTable{reinterpret_cast<const unsigned char*>(blob.data()), records.data(),
                               records.size(), hashes.data(), hashes.size(), no_inline});
  }
};

TEST(Embed, KeysAndHashesOfEveryFile) {
  Fixture f;
  std::vector<std::string> keys;
  for (const auto& e : f.bundle.entries) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"/assets/app.css", "/assets/app.js", "/index.html"}));
  // Only the script file contributes a hash; the style sheet does not. The page's one script
  // element has a src and no body, so its inline list is empty.
  EXPECT_EQ(f.bundle.script_hashes, std::vector<std::string>{glib_hash_source(kScript)});
  EXPECT_TRUE(f.bundle.inline_hashes.at("/index.html").empty());

  descriptor::EmbeddedAssets assets(*f.table);
  EXPECT_EQ(assets.get("/assets/app.css"), kStyle);
  EXPECT_EQ(assets.get("/index.html"), kIndex);
}

// An element with a src is passed over, and the tag matches in any case, with or without
// attributes: three elements give two bodies.
TEST(Embed, InlineScriptsAreHashedPerPage) {
  const std::string html =
      "<script src=\"/a.js\"></script><SCRIPT>let a = 1;</SCRIPT><script type=module>b()</script>";
  EXPECT_EQ(embed::inline_scripts(html), (std::vector<std::string>{"let a = 1;", "b()"}));
}

struct ServeCase {
  const char* path;
  const char* key;  // nullptr: none served
  const char* mime;
  bool policy;
};

// The sources are written again only when a file of the page, the tool or a
// source itself changed: an unchanged page leaves them (and every program
// built from them) as they were.
TEST(Embed, SourcesAreWrittenAgainOnlyWhenTheirInputsChange) {
  testing::TempDir dir;
  const auto dist = dir / "dist";
  const auto out = dir / "generated";
  write(dist / "index.html", kIndex);
  write(dist / "assets/app.js", kScript);
  std::string tool = "tool 1";
  // The steps build on each other: each runs on the folders the previous one left, so their order
  // matters. The lambdas change dist, out and tool by reference.
  const struct {
    const char* step;
    std::function<void()> change;
    bool writes;
  } steps[] = {
      {"first run", [] {}, true},
      {"nothing changed", [] {}, false},
      {"a file's bytes", [&] { write(dist / "assets/app.js", kScript + "//\n"); }, true},
      {"nothing changed again", [] {}, false},
      {"a file added", [&] { write(dist / "assets/app.css", kStyle); }, true},
      {"a file renamed",
       [&] { std::filesystem::rename(dist / "assets/app.css", dist / "assets/main.css"); }, true},
      {"the tool", [&] { tool = "tool 2"; }, true},
      {"a source removed", [&] { std::filesystem::remove(out / "assets_blob.S"); }, true},
      {"the stamp removed", [&] { std::filesystem::remove(out / "inputs.digest"); }, true},
  };
  for (const auto& step : steps) {
    step.change();
    // Before the first run there is no table, so a default time stands in; it is never compared,
    // as that step writes.
    const auto before = std::filesystem::exists(out / "assets_table.cpp")
                            ? std::filesystem::last_write_time(out / "assets_table.cpp")
                            : std::filesystem::file_time_type{};
    EXPECT_EQ(embed::embed_if_changed(dist, out, tool, 5), step.writes) << step.step;
    if (!step.writes) {
      EXPECT_EQ(std::filesystem::last_write_time(out / "assets_table.cpp"), before) << step.step;
    }
  }
  std::ifstream table(out / "assets_table.cpp");
  const std::string text{std::istreambuf_iterator<char>(table), {}};
  // The rename must reach the generated table: the new key is there and the old one is gone.
  EXPECT_NE(text.find("\"/assets/main.css\""), std::string::npos);
  EXPECT_EQ(text.find("\"/assets/app.css\""), std::string::npos);
}

// An empty path or "/" gives the index page, "/index" finds its .html file, a trailing slash is
// dropped, and an unknown path falls back to the index page. Only HTML carries the policy.
TEST(AssetServer, ResolvesPathsWithFallbacks) {
  Fixture f(/*corrupt_script=*/false);
  descriptor::EmbeddedAssets assets(*f.table);
  const ServeCase cases[] = {
      {"", "/index.html", "text/html", true},
      {"/", "/index.html", "text/html", true},
      {"/index", "/index.html", "text/html", true},
      {"/index.html", "/index.html", "text/html", true},
      {"/assets/app.js", "/assets/app.js", "text/javascript", false},
      {"/assets/app.css/", "/assets/app.css", "text/css", false},
      {"/nope", "/index.html", "text/html", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto served = shell::serve_asset(assets, kPolicy, c.path);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->key, c.key);
    EXPECT_EQ(served->mime, c.mime);
    EXPECT_EQ(served->csp.has_value(), c.policy);
    if (c.policy) {
      // The script-src directive comes last in kPolicy and already has 'self', so the script's
      // hash is simply added at the end.
      EXPECT_EQ(*served->csp,
                "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
                "img-src 'self' data:; script-src 'self' " +
                    glib_hash_source(kScript));
    }
  }
}

// Bytes that do not decompress make get return nothing, so the request takes the same fallback as
// an unknown path.
TEST(AssetServer, CorruptEntryCountsAsMiss) {
  Fixture f(/*corrupt_script=*/true);
  descriptor::EmbeddedAssets assets(*f.table);
  EXPECT_EQ(assets.get("/assets/app.js"), std::nullopt);
  auto served = shell::serve_asset(assets, kPolicy, "/assets/app.js");
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->key, "/index.html");
}

// Script hashes join the existing script-src, which gains a missing 'self' and keeps its other
// sources; style hashes create a style-src when there is none. With no hashes the policy stays as
// it was, with no empty directive added.
TEST(AssetServer, PolicyExtension) {
  EXPECT_EQ(shell::extend_csp("default-src 'self'; script-src 'none'", {"'sha256-A'", "'sha256-B'"},
                              {"'sha256-C'"}),
            "default-src 'self'; script-src 'self' 'none' 'sha256-A' 'sha256-B'; style-src 'self' "
            "'sha256-C'");
  EXPECT_EQ(shell::extend_csp("default-src 'self'", {}), "default-src 'self'");
}

TEST(AssetServer, MimeFromContentWhenTheNameSaysNothing) {
  // With no extension the PNG signature at the start of the bytes decides; below, the extension is
  // enough even though the content is empty.
  EXPECT_EQ(shell::mime_type_for("/assets/logo", "\x89PNG\r\n\x1a\n0000"), "image/png");
  EXPECT_EQ(shell::mime_type_for("/assets/font.woff2", ""), "font/woff2");
}

}  // namespace
}  // namespace tavro

/*
 * Answers a request path with an embedded file, its MIME type and, for HTML, a content security
 * policy. serve_asset normalises the path into a key, tries a fixed series of candidates against
 * the provider and fills in the answer from the first hit. For HTML it passes the hashes the
 * provider lists for that file to extend_csp, which parses the policy into directives, merges the
 * hashes in and writes it out again. The functions share no state.
 */
#include "shell/asset_server.h"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/glib_holders.h"

namespace tavro::shell {
namespace {

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The lookup key of a request path: leading '/', trailing '/' removed,
// the empty path meaning the index page.
std::string key_for(std::string_view path) {
  std::string key(path);
  // For example, "notes/" becomes "/notes". The loop below stops at one character, so "//" shrinks
  // to "/" and then means the index page as well.
  if (key.empty() || key.front() != '/') key.insert(key.begin(), '/');
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  if (key == "/") key = "/index.html";
  return key;
}

}  // namespace

std::optional<ServedAsset> serve_asset(const AssetProvider& assets, std::string_view policy,
                                       std::string_view path) {
  const std::string key = key_for(path);
  // The exact key comes first, so a real file wins over a page of the same name. As the index page
  // closes the list, an unknown path gets that page, and the result is none only when the index
  // page is missing too.
  const std::array<std::string, 4> candidates = {key, key + ".html", key + "/index.html",
                                                 "/index.html"};
  for (const auto& candidate : candidates) {
    auto bytes = assets.get(candidate);
    if (!bytes) continue;
    ServedAsset served;
    served.key = candidate;
    // Has to come before the bytes are moved into the answer below, since the type may be sniffed
    // from them.
    served.mime = mime_type_for(candidate, *bytes);
    // Goes by the candidate that matched, not the requested path: "/about" answered by
    // "/about.html" gets a policy, with the hashes of "/about.html".
    if (ends_with(candidate, ".html"))
      served.csp = extend_csp(policy, assets.csp_hashes(candidate));
    served.bytes = std::move(*bytes);
    return served;
  }
  return std::nullopt;
}

std::string extend_csp(std::string_view policy, const std::vector<std::string>& script_hashes,
                       const std::vector<std::string>& style_hashes) {
  struct Directive {
    std::string name;
    std::vector<std::string> sources;
  };
  std::vector<Directive> directives;
  size_t start = 0;
  // With no further ';' the end is the policy's size, so start becomes size + 1 and the loop ends.
  // An empty policy makes one round and adds no directive.
  while (start <= policy.size()) {
    size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    std::string_view part = trim(policy.substr(start, end - start));
    if (!part.empty()) {
      Directive d;
      size_t pos = 0;
      while (pos < part.size()) {
        size_t next = part.find_first_of(" \t", pos);
        if (next == std::string_view::npos) next = part.size();
        std::string_view token = part.substr(pos, next - pos);
        // Runs of blanks yield empty tokens, which are skipped; the first real token is the
        // directive's name, the rest its sources.
        if (!token.empty()) {
          if (d.name.empty())
            d.name = std::string(token);
          else
            d.sources.emplace_back(token);
        }
        pos = next + 1;
      }
      directives.push_back(std::move(d));
    }
    start = end + 1;
  }

  const auto add = [&](const std::string& name, const std::vector<std::string>& sources) {
    // Without hashes the directive must stay untouched. Creating a style-src of just 'self' would
    // change the policy, because a style-src that is present replaces the fallback to default-src.
    if (sources.empty()) return;
    auto it = std::find_if(directives.begin(), directives.end(),
                           [&](const Directive& d) { return d.name == name; });
    if (it == directives.end()) {
      directives.push_back({name, {}});
      // push_back may have moved the vector's storage, so the iterator is taken afresh.
      it = directives.end() - 1;
    }
    if (std::find(it->sources.begin(), it->sources.end(), "'self'") == it->sources.end())
      it->sources.insert(it->sources.begin(), "'self'");
    // Sources already listed are not repeated: "img-src *; script-src 'self' A" with hashes A and
    // B becomes "img-src *; script-src 'self' A B".
    for (const auto& s : sources)
      if (std::find(it->sources.begin(), it->sources.end(), s) == it->sources.end())
        it->sources.push_back(s);
  };
  add("script-src", script_hashes);
  add("style-src", style_hashes);

  std::string out;
  for (const auto& d : directives) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const auto& s : d.sources) out += ' ' + s;
  }
  return out;
}

std::string mime_type_for(std::string_view key, std::string_view bytes) {
  static constexpr std::pair<std::string_view, std::string_view> kByExtension[] = {
      {".html", "text/html"}, {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},   {".json", "application/json"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},  {".ico", "image/x-icon"},      {".woff2", "font/woff2"},
      {".woff", "font/woff"}, {".ttf", "font/ttf"},          {".wasm", "application/wasm"},
      {".txt", "text/plain"}, {".map", "application/json"},
  };
  // The comparison is case-sensitive, so "/a.PNG" misses the table and goes on to GLib's guess.
  for (const auto& [ext, mime] : kByExtension)
    if (ends_with(key, ext)) return std::string(mime);

  gboolean uncertain = FALSE;
  // GLib needs a NUL-terminated name, which a string_view does not guarantee.
  const std::string name(key);
  const platform::GCharPtr type{g_content_type_guess(
      name.c_str(), reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &uncertain)};
  const platform::GCharPtr mime{type ? g_content_type_get_mime_type(type.get()) : nullptr};
  return mime ? mime.get() : "application/octet-stream";
}

}  // namespace tavro::shell

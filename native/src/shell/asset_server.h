#pragma once
// Serving the embedded page on the app origin: which file a request path
// gets, its MIME type, and the policy header of HTML files.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/context.h"

namespace tavro::shell {

struct ServedAsset {
  std::string key;
  std::string bytes;
  std::string mime;
  std::optional<std::string> csp;  // only for ".html" keys
};

// Looks the path up with its fallbacks (key, key + ".html",
// key + "/index.html", last "index.html"). None when every lookup misses.
std::optional<ServedAsset> serve_asset(const AssetProvider& assets, std::string_view policy,
                                       std::string_view path);

// The policy with the script hashes added to script-src (and style hashes to
// style-src); a directive that receives anything also gets 'self'.
std::string extend_csp(std::string_view policy, const std::vector<std::string>& script_hashes,
                       const std::vector<std::string>& style_hashes = {});

// MIME type by the file's extension, falling back to sniffing the content.
std::string mime_type_for(std::string_view key, std::string_view bytes);

}  // namespace tavro::shell

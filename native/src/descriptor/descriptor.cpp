/*
 * Fills a shell::Context from the header's constants, the generated update settings and the icon
 * bytes linked into the executable. The page files are not copied: the context points at one
 * static object that every call shares.
 */
#include "descriptor/descriptor.h"

#include <regex>
#include <string>
#include <string_view>

#include "descriptor/asset_table.h"
#include "platform/fatal.h"
#include "shell/updater/https_service.h"
#include "update_settings.h"

extern "C" const unsigned char tavro_icon_png[];
extern "C" const unsigned char tavro_icon_png_end[];

namespace tavro::descriptor {
namespace {

bool is_semver(const std::string& v) {
  // A leading zero is refused, so "0.8.0" passes and "0.08.0" does not; a pre-release part after
  // "-" and a build part after "+" are optional.
  static const std::regex kSemver(
      R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?$)");
  return std::regex_match(v, kSemver);
}

}  // namespace

shell::Context generated_context() {
  // Static because the returned context keeps its address in c.assets, which must stay valid after
  // this function returns.
  static const EmbeddedAssets assets(embedded_assets());

  shell::Context c;
  c.product_name = kProductName;
  c.version = kVersion;
  if (!is_semver(c.version)) platform::fatal("invalid package version: " + c.version);
  c.identifier = kIdentifier;
  c.description = kDescription;
  c.window.label = "main";
  c.window.page = "index.html";
  c.window.title = kProductName;
  c.window.width = 1000;
  c.window.height = 680;
  c.window.min_width = 640;
  c.window.min_height = 420;
  c.csp = kContentSecurityPolicy;
  c.assets = &assets;
  // A build without an endpoint has no updater: its checks ask nothing and
  // say that updates are not set up.
  if (!std::string_view(generated::kUpdateEndpoint).empty())
    c.updater = shell::updater::make_https_service({
        .settings = {.endpoint = generated::kUpdateEndpoint,
                     .public_key = generated::kUpdatePublicKey},
        .ca_file = generated::kUpdateCaFile,
    });
  // The icon has no stored length; it is the distance between the two symbols.
  c.icon_png.assign(reinterpret_cast<const char*>(tavro_icon_png),
                    static_cast<size_t>(tavro_icon_png_end - tavro_icon_png));
  return c;
}

}  // namespace tavro::descriptor

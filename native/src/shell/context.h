#pragma once
// The record the shell is started with: identity, the configured window, the
// page's security policy and the embedded page files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::shell {

// The embedded page: looks up a file by its key ("/index.html",
// "/assets/…"), answering its decompressed bytes, and lists the script
// hashes that extend the policy of one HTML file.
class AssetProvider {
 public:
  virtual ~AssetProvider() = default;
  virtual std::optional<std::string> get(std::string_view key) const = 0;
  virtual std::vector<std::string> keys() const = 0;
  virtual std::vector<std::string> csp_hashes(std::string_view html_key) const = 0;
};

struct WindowConfig {
  std::string label;
  std::string page = "index.html";  // the page and its start-up query
  std::string title;
  int width = 1000;
  int height = 680;
  int min_width = 640;
  int min_height = 420;
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;
};

struct Context {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string description;
  WindowConfig window;
  std::string csp;
  const AssetProvider* assets = nullptr;
  UpdaterConfig updater;
  std::string icon_png;  // the default window icon; empty for none
};

}  // namespace tavro::shell

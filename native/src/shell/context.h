#pragma once
// The record the shell is started with: identity, the configured window, the
// page's security policy and the embedded page files.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/updater.h"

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
  // The web view's size and smallest size; 0 leaves it to GTK.
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
};

struct Context {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string description;
  WindowConfig window;
  std::string csp;
  const AssetProvider* assets = nullptr;
  std::string icon_png;  // the default window icon; empty for none

  // How this process was started, as far as the shell is concerned.
  bool automation = false;    // may be driven by a WebDriver session
  std::string dialog_script;  // file choosers answered from this file; empty: the real ones

  // The updater service; none where the program was built without one.
  std::shared_ptr<updater::Service> updater;
};

}  // namespace tavro::shell

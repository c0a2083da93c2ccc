#pragma once
// The shell's updater service: finds a newer release in the release
// manifest, downloads its package, checks the package's signature and
// installs it. The endpoint and the public key are fixed when the program is
// built; nothing a page sends chooses an address, a key or a file. This is
// its interface, which the shell's context carries; the implementation over
// HTTPS and the page's updater operations are the library in shell/updater.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::shell::updater {

struct Settings {
  std::string endpoint;    // HTTPS address of the release manifest; empty: no updates
  std::string public_key;  // minisign public key (base64 of the key file, or the key line)
};

// One release as the check found it.
struct Release {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::string url;        // the package's address
  std::string signature;  // the package's minisign signature
  Settings settings;      // what the check was made with
  bool relaunch = false;  // set at exit: start the program again after installing
};

// A downloaded package whose signature has been verified.
struct DownloadedUpdate {
  Release release;
  std::string package_bytes;
};

// The one update waiting to be installed at exit.
struct PendingInstall {
  std::mutex mutex;
  std::optional<DownloadedUpdate> pending_update;
};

// Called once per received chunk with its length and the announced size
// (none when the response announced none).
using ChunkCallback = std::function<void(std::uint64_t length, std::optional<std::uint64_t> total)>;

class Service {
 public:
  virtual ~Service() = default;
  // A newer release than `current_version`, or none.
  virtual std::expected<std::optional<Release>, std::string> check(
      std::string_view current_version) = 0;
  // The package's bytes, reporting each chunk as it arrives.
  virtual std::expected<std::string, std::string> download(const Release& release,
                                                           const ChunkCallback& on_chunk) = 0;
  virtual std::expected<void, std::string> verify(const Release& release,
                                                  std::string_view package) = 0;
  // Replaces `executable` with the package: a temporary file beside it
  // (same folder, mode 0755) renamed over it.
  virtual std::expected<void, std::string> install(const DownloadedUpdate& update,
                                                   const std::filesystem::path& executable) = 0;
};

}  // namespace tavro::shell::updater

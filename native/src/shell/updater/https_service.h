#pragma once
// The updater service over HTTPS: the release manifest at the configured
// endpoint, the package from the manifest's address, minisign verification
// with the configured key, installation by renaming over the executable.
#include <memory>

#include "shell/updater.h"

namespace tavro::shell::updater {

inline constexpr std::string_view kPlatformKey = "linux-x86_64";
inline constexpr std::uint64_t kMaxManifestBytes = 1 << 20;
inline constexpr std::uint64_t kMaxPackageBytes = 256ull << 20;

struct HttpsServiceOptions {
  Settings settings;
  std::string ca_file;  // trusted certificates instead of the system's; tests only
  std::uint64_t max_package_bytes = kMaxPackageBytes;
};

std::shared_ptr<Service> make_https_service(HttpsServiceOptions options);

// The release a manifest names for this platform; errors for a manifest
// that cannot be read.
std::expected<Release, std::string> read_manifest(std::string_view text);

}  // namespace tavro::shell::updater

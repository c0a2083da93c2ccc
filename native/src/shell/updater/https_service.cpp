/*
 * Looks up a newer release, downloads its package, checks the signature and puts the package in
 * the executable's place. A caller takes the Release that check returns to download, then passes
 * release and bytes to verify and install. The methods share only the options given at
 * construction, so no step depends on hidden progress from an earlier one. Failures come back as
 * text in the expected's error. The manifest parser stands apart from the class and can be called
 * without a network.
 */
#include "shell/updater/https_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shell/json.h"
#include "shell/updater/https_get.h"
#include "shell/updater/minisign.h"
#include "shell/updater/version.h"

namespace tavro::shell::updater {
namespace {

// A missing key and a value of another type both give an empty string, so {"version": 1} reads as
// having no version and callers need only test for empty.
std::string text_field(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// expanded again. The pattern must not be empty, or the loop would never end.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

class HttpsService final : public Service {
 public:
  explicit HttpsService(HttpsServiceOptions options) : options_(std::move(options)) {}

  std::expected<std::optional<Release>, std::string> check(
      std::string_view current_version) override {
    if (options_.settings.endpoint.empty()) return std::nullopt;
    // Tested before the request: without a key no package could be verified later, so the manifest
    // is not even fetched.
    if (options_.settings.public_key.empty())
      return std::unexpected(std::string("The updater has no public key"));
    std::string url = options_.settings.endpoint;
    replace_all(url, "{{current_version}}", current_version);
    replace_all(url, "{{target}}", "linux");
    replace_all(url, "{{arch}}", "x86_64");
    replace_all(url, "{{bundle_type}}", "executable");
    auto answer = https_get({url, "application/json", kMaxManifestBytes, options_.ca_file, {}});
    if (!answer) return std::unexpected(answer.error());
    // Must come before the range test, since 204 also lies within 200 to 299 and its empty body
    // would then fail as a manifest.
    if (answer->status == 204) return std::nullopt;
    if (answer->status < 200 || answer->status > 299)
      return std::unexpected("Could not fetch a valid release JSON from the remote (status " +
                             std::to_string(answer->status) + ")");
    auto release = read_manifest(answer->body);
    if (!release) return std::unexpected(release.error());
    const auto order = compare_versions(release->version, current_version);
    if (!order)
      return std::unexpected("The release version is not a semantic version: " + release->version);
    // An equal or older release counts as no update, not as an error: with 0.9.0 running, a
    // manifest naming 0.8.0 gives an empty optional.
    if (*order <= 0) return std::nullopt;
    release->settings = options_.settings;
    return std::optional<Release>(std::move(*release));
  }

  std::expected<std::string, std::string> download(const Release& release,
                                                   const ChunkCallback& on_chunk) override {
    auto answer = https_get({release.url, "application/octet-stream", options_.max_package_bytes,
                             options_.ca_file, on_chunk});
    if (!answer) return std::unexpected(answer.error());
    if (answer->status < 200 || answer->status > 299)
      return std::unexpected(
          "`Download request failed with status: " + std::to_string(answer->status) + " " +
          std::string(reason_phrase(answer->status)) + "`");
    return std::move(answer->body);
  }

  std::expected<void, std::string> verify(const Release& release,
                                          std::string_view package) override {
    // The key is the one built in, never one carried by the release.
    return verify_minisign(package, release.signature, options_.settings.public_key);
  }

  std::expected<void, std::string> install(const DownloadedUpdate& update,
                                           const std::filesystem::path& executable) override {
    // Checked again: nothing unverified replaces the executable.
    if (auto ok = verify(update.release, update.package_bytes); !ok) return ok;
    if (executable.empty()) return std::unexpected(std::string("no executable to replace"));
    // The temporary file sits beside the executable because rename works only within one
    // filesystem. For /opt/app/tavro the template is /opt/app/.tavro.update-XXXXXX, and mkstemp
    // writes the real name over the X's in this same string.
    std::string temp =
        (executable.parent_path() / ("." + executable.filename().string() + ".update-XXXXXX"))
            .string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
    // For failures while the descriptor is still open. The error is passed by value because close
    // and unlink may change errno before the text is made.
    const auto fail = [&](int error) -> std::expected<void, std::string> {
      ::close(fd);
      ::unlink(temp.c_str());
      return std::unexpected(std::string(std::strerror(error)));
    };
    std::string_view rest = update.package_bytes;
    // A write may take only part of the bytes, so the view shrinks by what was written. An
    // interrupted call is repeated with the same rest.
    while (!rest.empty()) {
      const ssize_t n = ::write(fd, rest.data(), rest.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail(errno);
      }
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    // mkstemp creates the file as 0600, which could not be executed. The contents are flushed
    // before the rename makes them reachable under the executable's name.
    if (::fchmod(fd, 0755) != 0 || ::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
      ::unlink(temp.c_str());
      return std::unexpected(std::string(std::strerror(errno)));
    }
    // Until this call the old executable is untouched; the rename then swaps the name in one step,
    // so a half-written file never stands there.
    if (::rename(temp.c_str(), executable.c_str()) != 0) {
      const int error = errno;
      ::unlink(temp.c_str());
      return std::unexpected(std::string(std::strerror(error)));
    }
    return {};
  }

 private:
  HttpsServiceOptions options_;
};

}  // namespace

std::expected<Release, std::string> read_manifest(std::string_view text) {
  // The false argument turns a syntax error into a discarded value instead of an exception.
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object())
    return std::unexpected(std::string("The release manifest is not a JSON object"));
  Release release;
  release.version = text_field(doc, "version");
  if (release.version.empty()) release.version = text_field(doc, "name");
  release.notes = text_field(doc, "notes");
  release.pub_date = text_field(doc, "pub_date");
  const Json* source = &doc;
  // Once "platforms" is present, url and signature come only from this platform's entry; top-level
  // ones are not used as a fallback.
  if (const auto platforms = doc.find("platforms"); platforms != doc.end()) {
    if (!platforms->is_object() || !platforms->contains(kPlatformKey) ||
        !(*platforms)[std::string(kPlatformKey)].is_object())
      return std::unexpected("The release manifest names no package for " +
                             std::string(kPlatformKey));
    // Points into doc, so it stays valid after the iterator's scope ends, as long as doc lives.
    source = &(*platforms)[std::string(kPlatformKey)];
  }
  release.url = text_field(*source, "url");
  release.signature = text_field(*source, "signature");
  // Notes and date may stay empty; these three may not, because the later steps cannot work
  // without them.
  if (release.version.empty() || release.url.empty() || release.signature.empty())
    return std::unexpected(std::string("The release manifest lacks a version, url or signature"));
  return release;
}

std::shared_ptr<Service> make_https_service(HttpsServiceOptions options) {
  return std::make_shared<HttpsService>(std::move(options));
}

}  // namespace tavro::shell::updater

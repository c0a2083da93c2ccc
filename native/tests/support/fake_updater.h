#pragma once
// A stand-in for the updater service: it offers the release it is given,
// "downloads" its chunks one by one, and fails at the step it is told to.
// Installing writes the package over the target through a renamed temporary
// file, as the real service does, so a relaunch test starts the new file.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/updater.h"

namespace tavro::testing {

class FakeUpdater : public shell::updater::Service {
 public:
  std::optional<shell::updater::Release> offered;
  std::vector<std::string> chunks;
  std::optional<std::uint64_t> total;
  // A step named here fails with this text: "check", "download", "verify", "install".
  std::string failing_step;
  std::string failure = "it failed";
  // Every call is also appended here, a line each, when set (for a child
  // process that ends without returning).
  std::filesystem::path journal;

  std::vector<std::string> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  std::expected<std::optional<shell::updater::Release>, std::string> check(
      std::string_view current_version) override {
    note("check " + std::string(current_version));
    if (failing_step == "check") return std::unexpected(failure);
    return offered;
  }
  std::expected<std::string, std::string> download(
      const shell::updater::Release& release,
      const shell::updater::ChunkCallback& on_chunk) override {
    note("download " + release.url);
    std::string body;
    for (const auto& chunk : chunks) {
      on_chunk(chunk.size(), total);
      body += chunk;
    }
    if (failing_step == "download") return std::unexpected(failure);
    return body;
  }
  std::expected<void, std::string> verify(const shell::updater::Release& release,
                                          std::string_view package) override {
    note("verify " + release.signature + " " + std::string(package));
    if (failing_step == "verify") return std::unexpected(failure);
    return {};
  }
  std::expected<void, std::string> install(const shell::updater::DownloadedUpdate& update,
                                           const std::filesystem::path& executable) override {
    note("install " + update.release.version + (update.release.relaunch ? " relaunch" : "") + " " +
         executable.string());
    if (failing_step == "install") return std::unexpected(failure);
    const auto temp = executable.string() + ".new";
    std::ofstream(temp, std::ios::binary) << update.package_bytes;
    std::filesystem::permissions(temp, std::filesystem::perms::owner_all);
    std::filesystem::rename(temp, executable);
    return {};
  }

 private:
  void note(std::string call) {
    std::lock_guard lock(mutex_);
    if (!journal.empty()) std::ofstream(journal, std::ios::app) << call << "\n";
    calls_.push_back(std::move(call));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

inline shell::updater::Release release_of(std::string version) {
  shell::updater::Release r;
  r.version = std::move(version);
  r.notes = "Fixes.";
  r.url = "https://updates.example/tavro-" + r.version;
  r.signature = "sig-" + r.version;
  return r;
}

}  // namespace tavro::testing

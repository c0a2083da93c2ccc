#pragma once
// The updater as a window's page reaches it, through the shell's own
// operations "shell:updater_…": a check that keeps the release it finds
// under a handle id, the release of a handle, and the download and
// installation of a kept release at once, reported to the calling window.
// The page names only a handle: the address, the key and the file replaced
// are the service's and the program's own.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string_view>

#include "shell/shell.h"
#include "shell/updater.h"

namespace tavro::shell::updater {

// The event of a download-and-install, sent to the calling window only:
//   {"rid": N, "event": "Started", "contentLength": size or null}
//   {"rid": N, "event": "Progress", "chunkLength": bytes}   one per chunk
//   {"rid": N, "event": "Finished"}                          all received
inline constexpr std::string_view kDownloadEvent = "tavro://updater-download";

// The check's answer in a program built without an updater: nothing was asked.
inline constexpr std::string_view kNotSetUp = "unconfigured";

// The releases found by the pages' checks, by handle id.
struct PageReleases {
  std::mutex mutex;
  std::map<std::int64_t, Release> by_id;
  std::int64_t next_id = 1;
};

// True for the operations below ("shell:updater_check", …).
bool is_updater_op(std::string_view command);

// Runs one operation and answers it; the check and the download run as tasks
// of the pool and answer when they end.
//   updater_check                       → null, or {rid, version, notes (null when empty), date},
//                                         or "unconfigured" without an updater
//   updater_release {rid}               → null
//   updater_download_and_install {rid}  → null once `executable` is replaced
void run_updater_op(AppHandle& app, PageReleases& releases, const std::filesystem::path& executable,
                    Request& request);

}  // namespace tavro::shell::updater

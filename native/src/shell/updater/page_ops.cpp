/*
 * Carries out the updater commands a page sends and answers each through the request's responder.
 * A check stores the found release under a number, and the page names that number to install or
 * release it. Network and file work runs in spawned tasks, while argument errors are answered at
 * once. The table of held releases is shared between calls and tasks, so it is touched only under
 * its mutex, which is not held during downloads or replies.
 */
#include "shell/updater/page_ops.h"

#include <memory>
#include <optional>
#include <string>

namespace tavro::shell::updater {
namespace {

constexpr std::string_view kPrefix = "shell:updater_";

// An absent "rid" and one that is not an integer, such as 1.5 or "1", both give no id.
std::optional<std::int64_t> handle_id(const Request& request) {
  const auto it = request.args.find("rid");
  if (it == request.args.end() || !it->is_number_integer()) return std::nullopt;
  return it->get<std::int64_t>();
}

std::string unknown_handle(std::int64_t id) {
  return "The update handle " + std::to_string(id) + " is not held";
}

void check(AppHandle& app, PageReleases& releases, Request& request) {
  // The task may run after this function has returned. It refers to app and releases, which must
  // outlive it, and takes its own copy of the responder.
  app.spawn_task([&app, &releases, responder = request.responder] {
    const auto& service = app.context().updater;
    if (!service) {
      // A program without an updater answers with a message as a normal result, so the page's call
      // does not fail.
      responder.resolve(std::string(kNotSetUp));
      return;
    }
    auto found = service->check(app.context().version);
    if (!found) {
      responder.reject(found.error());
      return;
    }
    if (!*found) {
      // Null tells the page that the check worked and found nothing newer.
      responder.resolve(nullptr);
      return;
    }
    const Release& release = **found;
    // Built before the release is moved into the table below; afterwards the reference names a
    // moved-from object. Empty notes and dates become null.
    Json answer = {{"version", release.version},
                   {"notes", release.notes.empty() ? Json(nullptr) : Json(release.notes)},
                   {"date", release.pub_date.empty() ? Json(nullptr) : Json(release.pub_date)}};
    {
      // Taking the number and storing the release happen under one lock, so two checks cannot get
      // the same id.
      std::lock_guard lock(releases.mutex);
      const std::int64_t id = releases.next_id++;
      answer["rid"] = id;
      releases.by_id.emplace(id, std::move(**found));
    }
    responder.resolve(std::move(answer));
  });
}

void release(PageReleases& releases, Request& request) {
  const auto id = handle_id(request);
  if (!id) {
    request.responder.reject("invalid args for " + request.command);
    return;
  }
  std::size_t erased = 0;
  {
    std::lock_guard lock(releases.mutex);
    // The count tells whether the handle was held, so releasing the same one twice is rejected the
    // second time.
    erased = releases.by_id.erase(*id);
  }
  if (erased == 0)
    request.responder.reject(unknown_handle(*id));
  else
    request.responder.resolve(nullptr);
}

void download_and_install(AppHandle& app, PageReleases& releases,
                          const std::filesystem::path& executable, Request& request) {
  const auto id = handle_id(request);
  if (!id) {
    request.responder.reject("invalid args for " + request.command);
    return;
  }
  // A copy is taken and the entry stays in the table, so a failed installation can be tried again
  // with the same handle, and a release meanwhile does not disturb this one.
  std::optional<Release> kept;
  {
    std::lock_guard lock(releases.mutex);
    if (const auto it = releases.by_id.find(*id); it != releases.by_id.end()) kept = it->second;
  }
  if (!kept) {
    request.responder.reject(unknown_handle(*id));
    return;
  }
  if (!app.context().updater) {
    request.responder.reject("This program was built without an updater");
    return;
  }
  // Mutable because the captured release is moved into the installation at the end.
  app.spawn_task([&app, executable, id = *id, label = request.window, responder = request.responder,
                  release = std::move(*kept)]() mutable {
    const auto& service = app.context().updater;
    const std::string event(kDownloadEvent);
    bool started = false;
    // Sends "Started" once at most, with the total known at the first call; later calls do
    // nothing.
    const auto start = [&](std::optional<std::uint64_t> total) {
      if (started) return;
      started = true;
      app.emit_to(label, event,
                  {{"rid", id},
                   {"event", "Started"},
                   {"contentLength", total ? Json(*total) : Json(nullptr)}});
    };
    auto package =
        service->download(release, [&](std::uint64_t length, std::optional<std::uint64_t> total) {
          start(total);
          app.emit_to(label, event, {{"rid", id}, {"event", "Progress"}, {"chunkLength", length}});
        });
    if (!package) {
      responder.reject(package.error());
      return;
    }
    // A download that reported no chunk has not sent "Started" yet, so it is sent here to keep it
    // ahead of "Finished".
    start(std::nullopt);
    // Marks the end of the download only. Verification and installation follow, and either can
    // still reject the request.
    app.emit_to(label, event, {{"rid", id}, {"event", "Finished"}});
    if (auto ok = service->verify(release, *package); !ok) {
      responder.reject(ok.error());
      return;
    }
    // Installed now: the running program goes on from memory, and the next
    // start (a restart included) is the new version.
    auto installed = service->install({std::move(release), std::move(*package)}, executable);
    if (!installed) {
      responder.reject(installed.error());
      return;
    }
    responder.resolve(nullptr);
  });
}

}  // namespace

bool is_updater_op(std::string_view command) { return command.starts_with(kPrefix); }

// The command must have passed is_updater_op, since substr throws when the text is shorter than
// the prefix. "shell:updater_check" leaves "check", and an unknown rest is rejected.
void run_updater_op(AppHandle& app, PageReleases& releases, const std::filesystem::path& executable,
                    Request& request) {
  const std::string_view op = std::string_view(request.command).substr(kPrefix.size());
  if (op == "check")
    check(app, releases, request);
  else if (op == "release")
    release(releases, request);
  else if (op == "download_and_install")
    download_and_install(app, releases, executable, request);
  else
    request.responder.reject(request.command + " not allowed");
}

}  // namespace tavro::shell::updater

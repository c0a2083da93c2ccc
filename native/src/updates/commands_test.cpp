// The update commands against a stand-in updater service and the recording
// fake shell.
#include "updates/commands.h"

#include <gtest/gtest.h>

#include "host/quit.h"
#include "host/shared_state.h"
#include "support/fake_app.h"
#include "support/fake_updater.h"

namespace tavro::updates {
namespace {

using shell::updater::PendingInstall;
using testing::FakeApp;
using testing::FakeUpdater;

// Fixture with two windows and a fake service, so that a test can tell the calling window from the
// other one. The fixture and the app share the fake, which lets a test change its offers between
// downloads.
struct Updating {
  FakeApp app;
  std::shared_ptr<FakeUpdater> updater = std::make_shared<FakeUpdater>();
  Updating() {
    // The shared state must be in the registry before a command or `pending_version` asks for it.
    host::manage_shared_state(app.registry());
    app.mutable_context().version = "0.8.0";
    app.mutable_context().updater = updater;
    app.add_window("main");
    app.add_window("win-2");
  }
  // Runs download_update from `label` as the dispatcher does, to its answer.
  shell::Answer download(const std::string& label = "win-2") {
    auto answer = std::make_shared<testing::RecordedAnswer>();
    shell::Request request{"download_update", Json::object(), label,
                           testing::recording_responder(answer)};
    // Called directly and not through the pool, so the answer is there when the call returns and
    // no wait is needed.
    download_update_command(app, request);
    EXPECT_EQ(answer->count, 1);
    return answer->answer;
  }
  // Joins version and package bytes into one text, such as "0.9.0:abcdefghi", so that one
  // comparison covers both; none means that nothing is waiting.
  std::optional<std::string> pending_version() {
    auto& pending = app.registry().get<PendingInstall>();
    std::lock_guard lock(pending.mutex);
    if (!pending.pending_update) return std::nullopt;
    return pending.pending_update->release.version + ":" + pending.pending_update->package_bytes;
  }
};

TEST(DownloadUpdate, StoresTheVerifiedPackageAndReportsEveryChunkToTheCallerOnly) {
  // The size is known in one run and unknown in the other, where each event must carry null in its
  // place.
  const std::optional<std::uint64_t> totals[] = {9, std::nullopt};
  for (const auto& total : totals) {
    Updating s;
    s.updater->offered = testing::release_of("0.9.0");
    s.updater->chunks = {"abc", "d", "efghi"};
    s.updater->total = total;
    const auto answer = s.download("win-2");
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value, Json("0.9.0"));
    const Json t = total ? Json(*total) : Json(nullptr);
    std::vector<Json> payloads;
    for (const auto& e : s.app.events()) {
      EXPECT_EQ(e.label, "win-2");
      EXPECT_EQ(e.event, "update-progress");
      payloads.push_back(e.payload);
    }
    // Running sums of the chunks of 3, 1 and 5 bytes.
    EXPECT_EQ(payloads, (std::vector<Json>{{3, t}, {4, t}, {9, t}}));
    // The order matters: the current version is sent with the check, and the signature is verified
    // over the joined chunks, after the download has ended.
    EXPECT_EQ(s.updater->calls(), (std::vector<std::string>{
                                      "check 0.8.0", "download https://updates.example/tavro-0.9.0",
                                      "verify sig-0.9.0 abcdefghi"}));
    EXPECT_EQ(s.pending_version(), "0.9.0:abcdefghi");
  }
}

TEST(DownloadUpdate, FailuresAnswerTheServiceTextAndKeepTheWaitingUpdate) {
  // The first case offers no release and fails no step, so it answers null. A failed download or
  // verification still leaves two progress events, one for each chunk, while a failed check leaves
  // none.
  const struct Case {
    const char* failing_step;
    bool offered;
    std::optional<std::string> error;  // none: the answer is null
    std::size_t events;
  } cases[] = {
      {"", false, std::nullopt, 0},
      {"check", true, "it failed", 0},
      {"download", true, "it failed", 2},
      {"verify", true, "it failed", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing_step);
    Updating s;
    {
      // An older package is put in place first; the version and bytes read at the end show that no
      // outcome here touches it.
      auto& pending = s.app.registry().get<PendingInstall>();
      pending.pending_update =
          shell::updater::DownloadedUpdate{testing::release_of("0.8.5"), "old"};
    }
    if (c.offered) s.updater->offered = testing::release_of("0.9.0");
    s.updater->chunks = {"ab", "c"};
    s.updater->failing_step = c.failing_step;
    const auto answer = s.download();
    if (c.error) {
      EXPECT_FALSE(answer.ok);
      EXPECT_EQ(answer.error, *c.error);
    } else {
      EXPECT_TRUE(answer.ok);
      EXPECT_EQ(answer.value, Json(nullptr));
    }
    EXPECT_EQ(s.app.events().size(), c.events);
    EXPECT_EQ(s.pending_version(), "0.8.5:old");
  }
}

TEST(DownloadUpdate, ASecondDownloadReplacesTheFirst) {
  Updating s;
  s.updater->offered = testing::release_of("0.9.0");
  s.updater->chunks = {"first"};
  ASSERT_TRUE(s.download().ok);
  // The same fixture is used again, so the first package is still waiting when the second, asked
  // for by another window, takes its place.
  s.updater->offered = testing::release_of("0.9.1");
  s.updater->chunks = {"second"};
  ASSERT_TRUE(s.download("main").ok);
  EXPECT_EQ(s.pending_version(), "0.9.1:second");
}

TEST(DownloadUpdate, WithoutAServiceAnswersNull) {
  Updating s;
  // Having no service is answered like having no newer release, with null and no error.
  s.app.mutable_context().updater.reset();
  const auto answer = s.download();
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.value, Json(nullptr));
  EXPECT_EQ(s.pending_version(), std::nullopt);
}

TEST(RestartForUpdate, AsksEveryWindowToCloseAndACancelClearsTheRequest) {
  Updating s;
  auto answer = std::make_shared<testing::RecordedAnswer>();
  shell::Request request{"restart_for_update", Json::object(), "main",
                         testing::recording_responder(answer)};
  restart_for_update_command(s.app, request);
  EXPECT_TRUE(answer->answer.ok);
  EXPECT_EQ(answer->answer.value, Json(nullptr));
  EXPECT_TRUE(s.app.registry().get<host::Lifecycle>().restart_requested.load());
  // Both windows are asked to close, not just the calling one.
  EXPECT_EQ(s.app.log(), (std::vector<std::string>{"close main", "close win-2"}));

  shell::Request cancel{"cancel_quit", Json::object(), "main",
                        testing::recording_responder(std::make_shared<testing::RecordedAnswer>())};
  // Cancelling the quit must also drop the restart, or a later ordinary quit would still find the
  // request set.
  host::cancel_quit_command(s.app, cancel);
  EXPECT_FALSE(s.app.registry().get<host::Lifecycle>().restart_requested.load());
}

}  // namespace
}  // namespace tavro::updates

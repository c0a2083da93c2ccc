// The page's updater operations against a stand-in service: handles, the
// download events to the calling window only, and installation over the
// given executable.
#include "shell/updater/page_ops.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/fake_app.h"
#include "support/fake_updater.h"
#include "support/temp_dir.h"

namespace tavro::shell::updater {
namespace {

using testing::FakeApp;
using testing::FakeUpdater;

// Fixture for one test: a temporary folder with an executable in it, a fake app and the service it
// is given. `dir` is declared before `executable` because members are built in order and the path
// is made from it. The fixture keeps its own share of `updater`, so a test can still set up and
// inspect the fake after handing it to the app.
struct Updating {
  testing::TempDir dir;
  std::filesystem::path executable = dir / "tavro";
  FakeApp app;
  std::shared_ptr<FakeUpdater> updater = std::make_shared<FakeUpdater>();
  PageReleases releases;
  Updating() {
    app.mutable_context().version = "0.8.0";
    app.mutable_context().updater = updater;
    // The temporary stream closes at the end of this statement, so the old bytes are on disk
    // before an operation runs.
    std::ofstream(executable) << "old program";
  }
  // Sends one operation as a page in window `label` would, and returns its recorded answer.
  Answer op(const std::string& name, Json args = Json::object(),
            const std::string& label = "win-2") {
    auto answer = std::make_shared<testing::RecordedAnswer>();
    Request request{"shell:updater_" + name, std::move(args), label,
                    testing::recording_responder(answer)};
    run_updater_op(app, releases, executable, request);
    // The check and the download answer from pool tasks, so the answer is complete only after this
    // wait. It also keeps the local `request` alive until the tasks are done.
    app.wait_for_tasks();
    EXPECT_EQ(answer->count, 1) << name;
    return answer->answer;
  }
  std::string installed() { return testing::bytes_of(executable); }
};

TEST(PageUpdater, ChecksDownloadsAndInstallsAKeptRelease) {
  Updating s;
  s.updater->offered = testing::release_of("0.9.0");
  // The chunks hold 4 and 7 bytes, which add up to the announced 11.
  s.updater->chunks = {"new ", "program"};
  s.updater->total = 11;
  const auto found = s.op("check");
  ASSERT_TRUE(found.ok) << found.error;
  EXPECT_EQ(found.value["version"], "0.9.0");
  EXPECT_EQ(found.value["notes"], "Fixes.");
  const Json rid = found.value["rid"];
  ASSERT_TRUE(rid.is_number_integer());

  const auto done = s.op("download_and_install", {{"rid", rid}});
  ASSERT_TRUE(done.ok) << done.error;
  EXPECT_EQ(s.installed(), "new program");
  std::vector<Json> payloads;
  // The events must carry the label `op` sends by default, which shows that they go to the caller.
  for (const auto& e : s.app.events()) {
    EXPECT_EQ(e.label, "win-2");
    EXPECT_EQ(e.event, kDownloadEvent);
    payloads.push_back(e.payload);
  }
  EXPECT_EQ(payloads, (std::vector<Json>{
                          {{"rid", rid}, {"event", "Started"}, {"contentLength", 11}},
                          {{"rid", rid}, {"event", "Progress"}, {"chunkLength", 4}},
                          {{"rid", rid}, {"event", "Progress"}, {"chunkLength", 7}},
                          {{"rid", rid}, {"event", "Finished"}},
                      }));
  EXPECT_EQ(s.updater->calls().back(), "install 0.9.0 " + s.executable.string());

  // Installing does not use up the handle: it can still be released once, and only the second
  // release finds nothing.
  EXPECT_TRUE(s.op("release", {{"rid", rid}}).ok);
  const auto again = s.op("release", {{"rid", rid}});
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.error, "The update handle " + rid.dump() + " is not held");
}

TEST(PageUpdater, NothingNewerGivesNoHandle) {
  Updating s;
  const auto found = s.op("check");
  ASSERT_TRUE(found.ok);
  EXPECT_EQ(found.value, Json(nullptr));
  EXPECT_TRUE(s.releases.by_id.empty());
}

TEST(PageUpdater, WithoutAnUpdaterTheCheckSaysSoAndAsksNothing) {
  Updating s;
  // This drops the app's share only; the fixture's pointer stays valid, so the fake's call list
  // can still be read below.
  s.app.mutable_context().updater.reset();
  const auto found = s.op("check");
  ASSERT_TRUE(found.ok) << found.error;
  EXPECT_EQ(found.value, "unconfigured");
  EXPECT_TRUE(s.updater->calls().empty());
}

TEST(PageUpdater, AFailedStepLeavesTheExecutableAsItWas) {
  for (const char* step : {"download", "verify", "install"}) {
    SCOPED_TRACE(step);
    Updating s;
    s.updater->offered = testing::release_of("0.9.0");
    s.updater->chunks = {"tampered"};
    // The check runs before the failure is set, so that a handle exists and the failing step is
    // reached.
    const Json rid = s.op("check").value["rid"];
    s.updater->failing_step = step;
    s.updater->failure = std::string(step) + " failed";
    const auto done = s.op("download_and_install", {{"rid", rid}});
    EXPECT_FALSE(done.ok);
    EXPECT_EQ(done.error, std::string(step) + " failed");
    EXPECT_EQ(s.installed(), "old program");
  }
}

TEST(PageUpdater, RefusesUnknownHandlesAndArguments) {
  // Handle 7 is well formed but was never given out, the text "1" is refused for its type, and a
  // missing `rid` is an argument error too. "install" has the right prefix but names no operation.
  const struct Case {
    const char* op;
    Json args;
    const char* error;
  } cases[] = {
      {"download_and_install", {{"rid", 7}}, "The update handle 7 is not held"},
      {"download_and_install",
       {{"rid", "1"}},
       "invalid args for shell:updater_download_and_install"},
      {"release", Json::object(), "invalid args for shell:updater_release"},
      {"install", Json::object(), "shell:updater_install not allowed"},
  };
  for (const auto& c : cases) {
    Updating s;
    const auto answer = s.op(c.op, c.args);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.error, c.error);
    // An empty call list shows that each refusal comes before the service is asked.
    EXPECT_EQ(s.updater->calls(), std::vector<std::string>{});
  }
}

TEST(PageUpdater, ACheckFailureIsItsText) {
  Updating s;
  s.updater->failing_step = "check";
  s.updater->failure = "Could not fetch a valid release JSON from the remote (status 500)";
  const auto found = s.op("check");
  EXPECT_FALSE(found.ok);
  EXPECT_EQ(found.error, s.updater->failure);
}

}  // namespace
}  // namespace tavro::shell::updater

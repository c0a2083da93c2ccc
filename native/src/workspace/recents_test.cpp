// The recent projects list: its strict reader, its exact file form, and the
// store in the configuration folder.
#include "workspace/recents.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "support/child.h"
#include "support/fake_app.h"
#include "support/temp_dir.h"
#include "workspace/recents_store.h"

namespace tavro::workspace {
namespace {

namespace fs = std::filesystem;
using testing::bytes_of;
using testing::put;
using testing::TempDir;

// The keys stand in the writer's order and there is no fileCount, so the compact form of this
// entry is the same text again.
constexpr const char* kEntry = R"({"path":"/n/a","name":"a","isFile":false,"openedAt":5})";

// The accepted rows also pin how input is normalised: keys come out in a fixed order, unknown keys
// vanish even when repeated, a null fileCount is left out, and an entry given as a five-element
// array becomes an object. The refused rows mark the edges: a repeated known key, 1.0 where an
// integer is due, and 9223372036854775808, one more than a signed 64-bit openedAt can hold.
TEST(ParseRecents, ReaderTable) {
  const struct {
    std::string text;
    std::optional<std::string> compact;  // none: refused
  } cases[] = {
      {"[]", "[]"},
      {" \t\r\n[ ]\n ", "[]"},
      {std::string("[") + kEntry + "]",
       R"([{"path":"/n/a","name":"a","isFile":false,"openedAt":5}])"},
      {R"([{"openedAt":-7,"fileCount":3,"isFile":true,"name":"n","path":"p","extra":{"x":[1,1.5]}}])",
       R"([{"path":"p","name":"n","isFile":true,"fileCount":3,"openedAt":-7}])"},
      {R"([{"path":"p","name":"n","isFile":false,"fileCount":null,"openedAt":1}])",
       R"([{"path":"p","name":"n","isFile":false,"openedAt":1}])"},
      {R"([["p","n",false,null,1],["q","m",true,18446744073709551615,-9223372036854775808]])",
       R"([{"path":"p","name":"n","isFile":false,"openedAt":1},)"
       R"({"path":"q","name":"m","isFile":true,"fileCount":18446744073709551615,"openedAt":-9223372036854775808}])"},
      {R"([{"path":"p","name":"n","isFile":false,"openedAt":9223372036854775807,"x":1,"x":2}])",
       R"([{"path":"p","name":"n","isFile":false,"openedAt":9223372036854775807}])"},
      // refused
      {"", std::nullopt},
      {"{}", std::nullopt},
      {std::string("\xEF\xBB\xBF[]"), std::nullopt},
      {"[] x", std::nullopt},
      {"[],", std::nullopt},
      {"[]\f", std::nullopt},
      {std::string("[]\0 anything", 13), std::nullopt},
      {"[1]", std::nullopt},
      {R"([{"path":"p","name":"n","isFile":false}])", std::nullopt},
      {R"([{"path":"p","name":"n","isFile":false,"openedAt":1.5e12}])", std::nullopt},
      {R"([{"path":"p","name":"n","isFile":false,"openedAt":1.0}])", std::nullopt},
      {R"([{"path":"p","name":"n","isFile":false,"openedAt":9223372036854775808}])", std::nullopt},
      {R"([{"path":"p","name":"n","isFile":false,"openedAt":"1"}])", std::nullopt},
      {R"([{"path":"p","name":"n","isFile":false,"openedAt":1,"fileCount":-1}])", std::nullopt},
      {R"([{"path":"p","name":"n","isFile":false,"openedAt":1,"fileCount":2.0}])", std::nullopt},
      {R"([{"path":"p","name":"n","isFile":0,"openedAt":1}])", std::nullopt},
      {R"([{"path":1,"name":"n","isFile":false,"openedAt":1}])", std::nullopt},
      {R"([{"Path":"p","name":"n","isFile":false,"openedAt":1}])", std::nullopt},
      {R"([{"path":"p","path":"p","name":"n","isFile":false,"openedAt":1}])", std::nullopt},
      {R"([{"path":"p","name":"n","isFile":false,"openedAt":1,"openedAt":1}])", std::nullopt},
      {R"([["p","n",false,1]])", std::nullopt},
      {R"([["p","n",false,null,1,2]])", std::nullopt},
      {R"([{"path":"p","name":"n","isFile":false,"openedAt":1} // note)", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto list = parse_recents(c.text);
    // For a refused row only the failure counts, not its wording. The loop moves on here because
    // there is no list to dereference.
    if (!c.compact) {
      EXPECT_FALSE(list) << c.text;
      continue;
    }
    // The list is dereferenced next, so a failure must end the test here; the rows after it are
    // then not checked.
    ASSERT_TRUE(list) << c.text << ": " << list.error();
    EXPECT_EQ(recents_to_json(*list).dump(), *c.compact) << c.text;
  }
}

// Pins the file form byte for byte: two-space indents, a space after each colon, no newline at the
// end, and just "[]" for an empty list. The entries cover an escaped quote and newline, a count of
// 12, and an absent count, which loses its line instead of being written as null.
TEST(ParseRecents, PrettyFileBytes) {
  EXPECT_EQ(recents_pretty({}), "[]");
  const RecentList list = {{"/n/a \"q\"\n", "a", false, 12, 1700000000000},
                           {"/n/b.md", "b.md", true, std::nullopt, -1}};
  const std::string expected =
      "[\n"
      "  {\n"
      "    \"path\": \"/n/a \\\"q\\\"\\n\",\n"
      "    \"name\": \"a\",\n"
      "    \"isFile\": false,\n"
      "    \"fileCount\": 12,\n"
      "    \"openedAt\": 1700000000000\n"
      "  },\n"
      "  {\n"
      "    \"path\": \"/n/b.md\",\n"
      "    \"name\": \"b.md\",\n"
      "    \"isFile\": true,\n"
      "    \"openedAt\": -1\n"
      "  }\n"
      "]";
  EXPECT_EQ(recents_pretty(list), expected);
  // Reading the pretty text back must give an equal list, which ties the writer to the reader.
  EXPECT_EQ(recents_to_json(*parse_recents(expected)), recents_to_json(list));
}

// The members are initialised in the order declared, so dir must come before config and config
// before file. The folder itself is not made here: a test that puts a file first has to create it
// or call something that does.
struct Store {
  TempDir dir;
  testing::FakeApp app;
  fs::path config = dir / "config" / "org.tavro.tavro";
  fs::path file = config / "recents.json";
  Store() { app.set_config_dir(config); }
};

TEST(RecentsStore, LoadAnswersAnEmptyListForNoFileOrABadOne) {
  Store s;
  // All of these are valid UTF-8, so they pass the encoding check and fail only in the parser,
  // which is the failure that reads as an empty list.
  const std::string bad[] = {"", "{}", "[1]", R"([{"path":"p"}])", "not json"};
  // The first load runs before any folder exists. It also makes the folder that the puts in the
  // loop write into.
  auto loaded = load_recents(s.app);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->empty());
  EXPECT_TRUE(fs::is_directory(s.config));  // made on first use
  for (const auto& text : bad) {
    put(s.file, text);
    loaded = load_recents(s.app);
    ASSERT_TRUE(loaded) << text;
    EXPECT_TRUE(loaded->empty()) << text;
    EXPECT_EQ(bytes_of(s.file), text);  // the bad file stays until the next save
  }
}

TEST(RecentsStore, LoadErrors) {
  Store s;
  fs::create_directories(s.config);
  // The byte FF cannot occur in UTF-8, so this file is refused before parsing and gives an error,
  // unlike the bad lists above.
  put(s.file, "[\"\xFF\"]");
  EXPECT_EQ(load_recents(s.app).error(), "stream did not contain valid UTF-8");
  fs::remove(s.file);
  // A folder under the file's name gets past stat, so the error comes from the read itself.
  fs::create_directory(s.file);
  EXPECT_EQ(load_recents(s.app).error(), "Is a directory (os error 21)");
  // Without set_config_dir both calls stop at recents_path and hand on its text unchanged.
  testing::FakeApp no_folder;
  EXPECT_EQ(load_recents(no_folder).error(), "no configuration folder");
  EXPECT_EQ(save_recents(no_folder, {}).error(), "no configuration folder");
}

TEST(RecentsStore, SaveWritesEveryEntryInOrderAndLoadReadsThemBack) {
  Store s;
  RecentList list;
  // Only three paths are used, ten times each, so a store that dropped duplicates would fail.
  // openedAt rises from 0 to 29 and shows the order.
  for (int i = 0; i < 30; ++i)
    list.push_back({"/n/p" + std::to_string(i % 3), "p", i % 2 == 0, std::nullopt, i});
  // One count among absent ones: entry 4 is "/n/p1" with openedAt 4.
  list[4].file_count = 7;
  ASSERT_TRUE(save_recents(s.app, list));
  EXPECT_EQ(bytes_of(s.file), recents_pretty(list));
  const auto loaded = load_recents(s.app);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(recents_to_json(*loaded), recents_to_json(list));
  // Saving a shorter list must leave nothing of the longer text behind it.
  ASSERT_TRUE(save_recents(s.app, {}));
  EXPECT_EQ(bytes_of(s.file), "[]");
}

// The list is written to a new file that replaces the old one only once it
// is whole: a write cut short by a full disk leaves the old list.
TEST(RecentsStore, AFailedSaveKeepsTheOldList) {
  Store s;
  fs::create_directories(s.config);
  put(s.file, "[]");
  // The paths alone come to 2000 times 100 bytes, far above the 4096-byte limit set below.
  RecentList big(2000, RecentProject{std::string(100, 'p'), "n", false, std::nullopt, 1});
  // The size limit and the ignored signal hold for a whole process, so they are set in a child and
  // the parent can go on writing files. Left at its default, SIGXFSZ would kill the child;
  // ignored, it lets the write fail with error 27, which the child reports through fd.
  const auto result = testing::in_child([&](int fd) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto saved = save_recents(s.app, big);
    testing::say(fd, saved ? "saved" : saved.error());
  });
  EXPECT_EQ(result.lines, "File too large (os error 27)\n");
  EXPECT_EQ(bytes_of(s.file), "[]");
  for (const auto& entry : fs::directory_iterator(s.config))
    EXPECT_EQ(entry.path().filename(), "recents.json");  // no temporary file left behind
}

}  // namespace
}  // namespace tavro::workspace

// Tavro as the default application for Markdown: the desktop entry, read
// back by GLib as the desktop reads it, and the roads through xdg-mime with
// a stand-in xdg-mime on PATH.
#include "settings/default_app.h"

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/glib_holders.h"
#include "settings/desktop_entry.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace tavro::settings {
namespace {

using testing::bytes_of;
using testing::put;
using testing::ScopedEnv;
using testing::TempDir;

// Mode 0755 lets the script be started as a program of its own, by path or through PATH.
void put_script(const std::filesystem::path& path, const std::string& body) {
  put(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
}

TEST(DesktopEntry, QuotesAnExecArgumentAsTheDesktopReadsIt) {
  // Each pair is a path and its exact Exec text. For a"b the quoting gives a\"b, and the key
  // file's escaping doubles that backslash to a\\"b. One backslash in the path becomes two in the
  // quotes and four in the file.
  const std::pair<std::string, std::string> cases[] = {
      {"/usr/bin/tavro", "/usr/bin/tavro"},
      {"/opt/my app/tavro", R"("/opt/my app/tavro")"},
      {R"(/opt/a"b/tavro)", R"("/opt/a\\"b/tavro")"},
      {"/opt/a'b/tavro", R"("/opt/a'b/tavro")"},
      // Backslash: escaped in the quotes, then doubled again by the key file.
      {R"(/opt/a\b/tavro)", R"("/opt/a\\\\b/tavro")"},
      {"/opt/a$b/tavro", R"("/opt/a\\$b/tavro")"},
      {"/opt/a`b/tavro", R"("/opt/a\\`b/tavro")"},
      // '%' is not reserved, only doubled for the field codes.
      {"/opt/100%/tavro", "/opt/100%%/tavro"},
      {"/opt/100% off/tavro", R"("/opt/100%% off/tavro")"},
      {"/opt/(x);y/tavro", R"("/opt/(x);y/tavro")"},
      {"/opt/été/tavro", "/opt/été/tavro"},
  };
  for (const auto& [path, written] : cases) {
    auto exec = exec_argument(path);
    ASSERT_TRUE(exec.has_value()) << path;
    EXPECT_EQ(*exec, written) << path;
  }
}

TEST(DesktopEntry, RefusesAPathThatNoExecLineCanHold) {
  using namespace std::string_literals;
  // The s suffix makes real strings, so the path with a NUL keeps the "b" after it; as a C string
  // it would end at "/opt/a" and be accepted.
  for (const auto& path :
       {"/opt/a\nb"s, "/opt/a\tb"s, "/opt/a\rb"s, "/opt/a\x01"s, "/opt/\x7f"s, "/opt/a\0b"s}) {
    auto exec = exec_argument(path);
    ASSERT_FALSE(exec.has_value()) << path;
    EXPECT_EQ(exec.error(),
              "The program's path holds a control character, which a desktop entry cannot hold");
  }
  EXPECT_FALSE(exec_argument("/opt/\xff/tavro").has_value());
  // Written raw, the newline would end the first Exec line and start a second one, so the refusal
  // has to reach the whole entry and not just the argument.
  EXPECT_FALSE(desktop_entry_text("/opt/a\nExec=/bin/evil").has_value());
}

TEST(DesktopEntry, IsAnApplicationForMarkdownStartedWithTheChosenFiles) {
  EXPECT_EQ(desktop_entry_text("/opt/my app/tavro").value(),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Tavro\n"
            "Exec=\"/opt/my app/tavro\" %F\n"
            "Terminal=false\n"
            "Categories=Utility;TextEditor;\n"
            "MimeType=text/markdown;text/x-markdown;\n");
}

// GLib reads the entry back and starts the program at that path with both
// chosen files as arguments, whatever the path holds.
TEST(DesktopEntry, GlibStartsTheProgramAtItsPathWithEveryChosenFile) {
  TempDir dir;
  // One folder name gathers the characters that matter to Exec quoting, to the key file and to a
  // shell, so a slip in any layer changes the path that is started.
  const auto folder = dir / "a b \"q\" 'x' \\ $HOME `id` (é);&|<>~*?#";
  std::filesystem::create_directories(folder);
  const auto program = folder / "tavro";
  // The script writes to a ".part" file and then renames it, so once this path exists its content
  // is complete. The wait below depends on that.
  const auto record = dir / "argv";
  // The stand-in records the path it was started as and its arguments.
  put_script(program, "printf '%s\\n' \"$0\" \"$@\" > '" + record.string() + ".part' && mv '" +
                          record.string() + ".part' '" + record.string() + "'\n");
  const auto entry = dir / "tavro.desktop";
  put(entry, desktop_entry_text(program.string()).value());

  const auto info = platform::adopt(g_desktop_app_info_new_from_filename(entry.c_str()));
  ASSERT_NE(info, nullptr) << bytes_of(entry);
  const gchar* const* types = g_app_info_get_supported_types(G_APP_INFO(info.get()));
  ASSERT_NE(types, nullptr);
  EXPECT_STREQ(types[0], "text/markdown");
  EXPECT_STREQ(types[1], "text/x-markdown");

  const auto one = dir / "one.md", two = dir / "two $x.md";
  const platform::GObjectPtr<GFile> paths[] = {platform::adopt(g_file_new_for_path(one.c_str())),
                                               platform::adopt(g_file_new_for_path(two.c_str()))};
  platform::Held<GList, g_list_free> files;
  // Appending may return a new head, as it does for the empty list, so the holder gives up the
  // list and takes back the result. The list only borrows the files: g_list_free frees the nodes,
  // and `paths` must outlive the launch.
  for (const auto& path : paths) files.reset(g_list_append(files.release(), path.get()));
  GError* failed = nullptr;
  const bool launched = g_app_info_launch(G_APP_INFO(info.get()), files.get(), nullptr, &failed);
  // The error gets its owner before the assertion, which may leave the test early.
  const platform::GErrorPtr error{failed};
  ASSERT_TRUE(launched) << (error ? error->message : "");
  // The launch does not wait for the program to run, so the record is polled for: 2000 rounds of
  // 10 ms, at least 20 seconds, before giving up.
  for (int i = 0; i < 2000 && !std::filesystem::exists(record); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The script prints one line for each argument. Three lines show that %F passed the files
  // separately and that the space and '$' in "two $x.md" came through unchanged.
  EXPECT_EQ(bytes_of(record), program.string() + "\n" + one.string() + "\n" + two.string() + "\n");
}

TEST(ApplicationsDir, IsTheDataHomeElseTheHomesLocalShare) {
  ScopedEnv home("HOME", "/home/u");
  // A null first value stands for the variable being unset. The empty and the relative value must
  // give the same answer as the unset one.
  const std::pair<const char*, const char*> cases[] = {
      {"/data", "/data/applications"},
      {nullptr, "/home/u/.local/share/applications"},
      {"", "/home/u/.local/share/applications"},
      {"relative/data", "/home/u/.local/share/applications"},
  };
  for (const auto& [data, dir] : cases) {
    ScopedEnv data_home("XDG_DATA_HOME", data);
    EXPECT_EQ(applications_dir(), std::filesystem::path(dir)) << (data ? data : "(unset)");
  }
}

// A stand-in xdg-mime that records its calls and keeps the default it is
// given; the answer of "query" is the kept default.
class XdgMime : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(bin());
    path_.emplace("PATH", (bin().string() + ":/usr/bin:/bin").c_str());
  }
  std::filesystem::path bin() const { return dir_ / "bin"; }
  std::filesystem::path applications() const { return dir_ / "data" / "applications"; }
  void stand_in(const std::string& body) { put_script(bin() / "xdg-mime", body); }
  // Each call adds one line with '|' after every argument, so a query reads
  // "query|default|text/markdown|". Before a default is kept, the query prints nothing; the
  // closing "exit 0" keeps the failed file test from becoming the script's status, which would
  // turn the answer from false to null.
  void keeping_the_default() {
    const std::string d = dir_.path().string();
    stand_in("printf '%s|' \"$@\" >> '" + d + "/calls'\necho >> '" + d +
             "/calls'\n"
             "case \"$1\" in\n"
             "  query) [ -f '" +
             d + "/default' ] && cat '" + d +
             "/default' ;;\n"
             "  default) printf '%s\\n' \"$2\" > '" +
             d +
             "/default' ;;\n"
             "esac\n"
             "exit 0\n");
  }
  std::string calls() const { return bytes_of(dir_ / "calls"); }

  TempDir dir_;
  // Optional, so that SetUp can set PATH once the folder exists and a test can set it anew.
  std::optional<ScopedEnv> path_;
};

TEST_F(XdgMime, MakingTheDefaultWritesTheEntryAndTheStatusFollows) {
  keeping_the_default();
  const Json not_yet = {{"method", "set"}, {"isDefault", false}};
  EXPECT_EQ(default_app_status("org.tavro.tavro.desktop").dump(), not_yet.dump());

  // SetUp creates only the bin folder, so this call also has to create "data" and "applications".
  auto made = make_default_app("/opt/my app/tavro", applications(), "org.tavro.tavro.desktop");
  ASSERT_TRUE(made.has_value()) << made.error();
  EXPECT_EQ(bytes_of(applications() / "org.tavro.tavro.desktop"),
            desktop_entry_text("/opt/my app/tavro").value());
  EXPECT_EQ(default_app_status("org.tavro.tavro.desktop").dump(),
            R"({"method":"set","isDefault":true})");
  EXPECT_EQ(default_app_status("other.desktop").dump(), R"({"method":"set","isDefault":false})");
  // The calls in order: the first status, the registration, then the two later statuses. Asking
  // for the status never registers anything.
  EXPECT_EQ(calls(),
            "query|default|text/markdown|\n"
            "default|org.tavro.tavro.desktop|text/markdown|\n"
            "query|default|text/markdown|\n"
            "query|default|text/markdown|\n");
}

TEST_F(XdgMime, AFailingXdgMimeIsReportedWithWhatItSaid) {
  // The message arrives with echo's newline, and the expected error shows it trimmed. The same
  // script fails the query too, which leaves the default unknown.
  stand_in("echo 'no desktop here' >&2\nexit 3\n");
  EXPECT_EQ(default_app_status("org.tavro.tavro.desktop").dump(),
            R"({"method":"set","isDefault":null})");
  auto made = make_default_app("/opt/tavro", applications(), "org.tavro.tavro.desktop");
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error(), "xdg-mime: no desktop here");

  // With nothing on the error stream, the exit status is all that can be reported.
  stand_in("exit 4\n");
  EXPECT_EQ(make_default_app("/opt/tavro", applications(), "org.tavro.tavro.desktop").error(),
            "xdg-mime ended with status 4");
}

TEST_F(XdgMime, WithoutXdgMimeThereIsNoWayAndTheRowIsHidden) {
  // The system folders are dropped as well, so that an installed xdg-mime cannot be found either.
  path_.emplace("PATH", bin().c_str());  // nothing in it
  EXPECT_EQ(default_app_status("org.tavro.tavro.desktop").dump(),
            R"({"method":"none","isDefault":null})");
  // The entry can still be written here; the error comes from starting xdg-mime.
  EXPECT_EQ(make_default_app("/opt/tavro", applications(), "org.tavro.tavro.desktop").error(),
            "No such file or directory (os error 2)");
}

TEST_F(XdgMime, APathWithAControlCharacterIsRefusedBeforeAnythingIsWritten) {
  keeping_the_default();
  auto made = make_default_app("/opt/a\nb/tavro", applications(), "org.tavro.tavro.desktop");
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error(),
            "The program's path holds a control character, which a desktop entry cannot hold");
  // The missing folder shows that the path was refused before any folder was made, and the missing
  // call record shows that xdg-mime was not run.
  EXPECT_FALSE(std::filesystem::exists(applications()));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "calls"));
}

}  // namespace
}  // namespace tavro::settings

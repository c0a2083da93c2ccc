// The workspace commands as the page calls them: their answers and error
// texts.
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/command_table.h"
#include "support/fake_app.h"
#include "support/temp_dir.h"
#include "workspace/recents_commands.h"
#include "workspace/tree_commands.h"

namespace tavro::workspace {
namespace {

namespace fs = std::filesystem;
using testing::RecordedAnswer;
using testing::TempDir;

// Calls a handler directly, without the command table, so the name in the request is only a
// filler. The handler must answer before it returns, exactly once.
shell::Answer call(shell::AppHandle& app, shell::CommandHandler handler, Json args) {
  auto answer = std::make_shared<RecordedAnswer>();
  shell::Request request{"command", std::move(args), "main", testing::recording_responder(answer)};
  handler(app, request);
  EXPECT_EQ(answer->count, 1);
  return answer->answer;
}

TEST(WorkspaceCommands, TreeAndCount) {
  TempDir dir;
  testing::FakeApp app;
  testing::put(dir / "a.md", "");
  const std::string root = dir.path().string();
  const std::string name = dir.path().filename().string();

  // An unknown argument such as `extra` is ignored, not refused.
  const auto tree = call(app, read_dir_tree_command, {{"path", root}, {"extra", 1}});
  ASSERT_TRUE(tree.ok);
  // Compared as text and not as parsed JSON, so the order of the keys is checked too. A file has
  // no `children` key, which sets it apart from an empty folder.
  EXPECT_EQ(tree.value_text, R"({"path":")" + root + R"(","name":")" + name +
                                 R"(","dir":true,"children":[{"path":")" + root +
                                 R"(/a.md","name":"a.md","dir":false}]})");
  EXPECT_EQ(call(app, count_markdown_command, {{"path", root}}).value, 1);
  // Asked for relative entries, only the root carries its path; false or
  // null asks for every path.
  const std::string head = R"({"path":")" + root + R"(","name":")" + name + R"(","dir":true,)";
  // The same tree in its two forms; null must act as if the argument had been left out.
  const struct {
    Json relative;
    std::string answer;
  } forms[] = {
      {true, head + R"("children":[{"name":"a.md","dir":false}]})"},
      {false, tree.value_text},
      {nullptr, tree.value_text},
  };
  for (const auto& form : forms)
    EXPECT_EQ(
        call(app, read_dir_tree_command, {{"path", root}, {"relative", form.relative}}).value_text,
        form.answer)
        << form.relative;
  // Text is not taken for a boolean, and the error names both the argument and the command.
  const auto wrong = call(app, read_dir_tree_command, {{"path", root}, {"relative", "yes"}});
  EXPECT_FALSE(wrong.ok);
  EXPECT_NE(wrong.error.find("invalid args `relative` for command `read_dir_tree`"),
            std::string::npos)
      << wrong.error;

  // The quotes in the name show that the error text carries the path as it is, without escaping.
  const std::string missing = root + "/missing \"x\"";
  const auto error = call(app, read_dir_tree_command, {{"path", missing}});
  EXPECT_FALSE(error.ok);
  EXPECT_EQ(error.error, "Could not read folder: " + missing);
  // The same missing folder is an error for the tree but simply counts as 0 here.
  EXPECT_EQ(call(app, count_markdown_command, {{"path", missing}}).value, 0);
}

TEST(WorkspaceCommands, RecentsRoundTrip) {
  TempDir dir;
  testing::FakeApp app;
  app.set_config_dir(dir / "config");
  // With nothing saved yet, the list is empty and there is no error.
  EXPECT_EQ(call(app, load_recents_command, Json::object()).value, Json::array());

  // One entry is an object with an unknown key and the other gives its fields by position. Both
  // load back as objects, without the unknown key and without a null `fileCount`.
  const Json list = Json::parse(
      R"([{"path":"/n/p","name":"p","isFile":false,"fileCount":null,"openedAt":1,"x":0},)"
      R"(["/n/q.md","q.md",true,null,2]])");
  const auto saved = call(app, save_recents_command, {{"recents", list}});
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_TRUE(saved.value.is_null());
  EXPECT_EQ(call(app, load_recents_command, Json::object()).value.dump(),
            R"([{"path":"/n/p","name":"p","isFile":false,"openedAt":1},)"
            R"({"path":"/n/q.md","name":"q.md","isFile":true,"openedAt":2}])");

  fs::remove(dir / "config" / "recents.json");
  // A folder in the place of the file makes the write fail even for a privileged user, and the
  // answer carries the system's error text with its number.
  fs::create_directory(dir / "config" / "recents.json");
  const auto failed = call(app, save_recents_command, {{"recents", Json::array()}});
  EXPECT_EQ(failed.error, "Is a directory (os error 21)");
}

}  // namespace
}  // namespace tavro::workspace

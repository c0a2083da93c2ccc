// The folder tree and the note count, on real folders.
#include <dirent.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/json.h"
#include "support/child.h"
#include "support/temp_dir.h"
#include "workspace/markdown_count.h"
#include "workspace/tree.h"

namespace tavro::workspace {
namespace {

namespace fs = std::filesystem;
using testing::put;
using testing::TempDir;

// Missing parent folders are created first, so a test can name a deeply nested note in one call.
void make_note(const fs::path& path) {
  fs::create_directories(path.parent_path());
  put(path, "# note\n");
}

// One folder with every kind of entry the tree sorts or leaves out.
fs::path make_project(const TempDir& dir) {
  const fs::path root = dir / "proj";
  fs::create_directories(root / "alpha");
  make_note(root / "Zeta" / "z.md");
  // Shares its stem with the folder "pictures" below; neither this file nor the images in that
  // folder are notes, so the folder itself must still show up, but empty.
  put(root / "pictures.png", "");
  fs::create_directories(root / "pictures");
  put(root / "pictures" / "a.png", "png");
  put(root / "pictures" / "b.jpg", "jpg");
  // Only the exact lower-case spelling is skipped: x.md must stay out of both walks, while y.md in
  // "Node_Modules" must appear in both.
  make_note(root / "node_modules" / "x.md");
  make_note(root / "Node_Modules" / "y.md");
  make_note(root / ".git" / "config.md");
  make_note(root / ".scratch.md");
  make_note(root / "beta.md");
  make_note(root / "Alpha.md");
  make_note(root / "a.md");
  make_note(root / "a.md.md");
  make_note(root / "a.mar\u212Adown");
  put(root / "notes.txt", "");
  put(root / "md", "");
  // Links are judged by their own name and by the kind of their target: linked.md is a note,
  // dangling.md has no target to read and is dropped, and linkdir is walked as a folder, so z.md
  // turns up a second time.
  fs::create_symlink("beta.md", root / "linked.md");
  fs::create_symlink("missing.md", root / "dangling.md");
  fs::create_symlink("Zeta", root / "linkdir");
  return root;
}

// A node as the tree writes it; `relative` leaves the path out.
std::string file(const std::string& path, const std::string& name, bool relative = false) {
  return (relative ? R"({"name":")" : R"({"path":")" + path + R"(","name":")") + name +
         R"(","dir":false})";
}
// The children are nodes already written as JSON, so nesting calls to file and folder builds a
// whole expected tree; they are joined in the order given, which makes every comparison check the
// sorting too.
std::string folder(const std::string& path, const std::string& name,
                   const std::vector<std::string>& children, bool relative = false) {
  std::string out = (relative ? R"({"name":")" : R"({"path":")" + path + R"(","name":")") + name +
                    R"(","dir":true,"children":[)";
  for (size_t i = 0; i < children.size(); ++i) out += (i ? "," : "") + children[i];
  return out + "]}";
}

TEST(ReadDirTree, GoldenProject) {
  TempDir dir;
  const std::string r = make_project(dir).string();
  // Relative, every node below the root carries its name alone.
  for (const bool rel : {false, true}) {
    // Folders come before files, each group ordered by lower-cased name, so "Node_Modules" stands
    // between "linkdir" and "pictures". Among the files, the Kelvin sign name is compared as
    // "a.markdown" and comes before "a.md" because 'a' is less than 'd'; "a.md.md" comes before
    // "Alpha.md" because '.' is less than 'l'.
    const std::string expected = folder(
        r, "proj",
        {folder(r + "/alpha", "alpha", {}, rel),
         folder(r + "/linkdir", "linkdir", {file(r + "/linkdir/z.md", "z.md", rel)}, rel),
         folder(r + "/Node_Modules", "Node_Modules", {file(r + "/Node_Modules/y.md", "y.md", rel)},
                rel),
         folder(r + "/pictures", "pictures", {}, rel),
         folder(r + "/Zeta", "Zeta", {file(r + "/Zeta/z.md", "z.md", rel)}, rel),
         file(r + "/a.mar\u212Adown", "a.mar\u212Adown", rel), file(r + "/a.md", "a.md", rel),
         file(r + "/a.md.md", "a.md.md", rel), file(r + "/Alpha.md", "Alpha.md", rel),
         file(r + "/beta.md", "beta.md", rel), file(r + "/linked.md", "linked.md", rel)});
    EXPECT_EQ(read_dir_tree_json(r, rel ? TreePaths::Root : TreePaths::Every), expected) << rel;
  }
  // The nine are five plain notes in the root, linked.md, Zeta/z.md, the same z.md again through
  // linkdir, and Node_Modules/y.md. The dot names, node_modules and the dangling link add nothing.
  EXPECT_EQ(count_markdown(r), 9u);
  // A root that is a note keeps its path.
  EXPECT_EQ(read_dir_tree_json(r + "/beta.md", TreePaths::Root), file(r + "/beta.md", "beta.md"));
}

// More root entries than the walk has threads: each subtree lands under its
// own entry, in the sorted order, whichever thread listed it.
TEST(ReadDirTree, ManyRootEntries) {
  TempDir dir;
  const std::string r = (dir / "many").string();
  std::vector<std::string> children;
  for (int i = 0; i < 40; ++i) {
    // Starting at 100 keeps every number three digits long, so the order by name is also the order
    // in which the loop builds the expected children.
    const std::string name = "f" + std::to_string(100 + i);
    make_note(fs::path(r) / name / "sub" / (name + ".md"));
    children.push_back(
        folder(r + "/" + name, name,
               {folder(r + "/" + name + "/sub", "sub",
                       {file(r + "/" + name + "/sub/" + name + ".md", name + ".md")})}));
  }
  make_note(fs::path(r) / "top.md");
  children.push_back(file(r + "/top.md", "top.md"));
  EXPECT_EQ(read_dir_tree_json(r), folder(r, "many", children));
}

TEST(ReadDirTree, RootForms) {
  TempDir dir;
  const fs::path root = make_project(dir);
  const std::string r = root.string();
  // A hidden folder is left out only as an entry of another folder; given as the root itself, it
  // is listed and counted like any other.
  make_note(root / ".hidden" / "in.md");
  struct Case {
    std::string path;
    std::optional<std::string> tree;
    std::uint64_t count;
  };
  // The explicit length 7 keeps the NUL inside the path; cut off at the NUL it would name the
  // existing a.md, so it must be refused and not shortened. A file as root counts 0 even when the
  // tree answers it, because the count opens its root as a folder. A trailing slash stays in the
  // root's path but is neither doubled in the children's paths nor part of the name.
  const Case cases[] = {
      {r + "/missing", std::nullopt, 0},
      {r + "/notes.txt", std::nullopt, 0},
      {r + "/pictures.png", std::nullopt, 0},
      {r + "/.scratch.md", std::nullopt, 0},
      {r + "/dangling.md", std::nullopt, 0},
      {r + std::string("/a.md\0/x", 7), std::nullopt, 0},
      {r + "/beta.md", file(r + "/beta.md", "beta.md"), 0},
      {r + "/linked.md", file(r + "/linked.md", "linked.md"), 0},
      {r + "/alpha", folder(r + "/alpha", "alpha", {}), 0},
      {r + "/alpha/", folder(r + "/alpha/", "alpha", {}), 0},
      {r + "/Zeta/", folder(r + "/Zeta/", "Zeta", {file(r + "/Zeta/z.md", "z.md")}), 1},
      {r + "/.hidden", folder(r + "/.hidden", ".hidden", {file(r + "/.hidden/in.md", "in.md")}), 1},
      {r + "/node_modules",
       folder(r + "/node_modules", "node_modules", {file(r + "/node_modules/x.md", "x.md")}), 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_dir_tree_json(c.path), c.tree) << c.path;
    EXPECT_EQ(count_markdown(c.path), c.count) << c.path;
  }
}

// Depth 0 is the root; a note at depth d sits d - 1 folders below it.
TEST(ReadDirTree, DepthLimits) {
  // At depth 12 the note lies in d11 and both walks see it. At 13 it lies in d12, which the count
  // still reads but the tree shows empty. At 14 it lies in d13, which neither walk opens.
  const struct {
    int depth;
    bool listed;
    bool counted;
  } cases[] = {{11, true, true}, {12, true, true}, {13, false, true}, {14, false, false}};
  for (const auto& c : cases) {
    TempDir dir;
    fs::path folder_path = dir.path();
    // Adds depth - 1 folders, d1 and onward, so the note put into the last one sits exactly at the
    // case's depth.
    for (int d = 1; d < c.depth; ++d) folder_path /= "d" + std::to_string(d);
    make_note(folder_path / "deep.md");
    const auto tree = read_dir_tree_json(dir.path().string());
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->find("deep.md") != std::string::npos, c.listed) << c.depth;
    EXPECT_EQ(count_markdown(dir.path().string()), c.counted ? 1u : 0u) << c.depth;
    // The folders themselves are listed down to depth 12, the last one empty.
    const int deepest = std::min(c.depth - 1, 12);
    EXPECT_NE(tree->find("\"name\":\"d" + std::to_string(deepest) + "\""), std::string::npos);
    EXPECT_EQ(tree->find("\"name\":\"d13\""), std::string::npos);
  }
}

// Names equal once lower-cased keep the order in which the folder lists them.
TEST(ReadDirTree, EqualKeysKeepTheListingOrder) {
  TempDir dir;
  // All four lower-case to "notes.md", so the sort key cannot tell them apart.
  for (const char* name : {"Notes.md", "notes.md", "NOTES.md", "nOtes.md"}) make_note(dir / name);
  std::vector<std::string> listed;
  // The expected order is read straight from the folder, since the file system decides it; an
  // unstable sort in the tree could then differ from it.
  DIR* d = ::opendir(dir.path().c_str());
  while (const dirent* e = ::readdir(d))
    if (e->d_name[0] != '.') listed.push_back(e->d_name);
  ::closedir(d);
  const Json tree = Json::parse(*read_dir_tree_json(dir.path().string()));
  std::vector<std::string> answered;
  for (const auto& child : tree["children"]) answered.push_back(child["name"]);
  EXPECT_EQ(answered, listed);
}

TEST(ReadDirTree, HostileNamesGiveValidJson) {
  TempDir dir;
  // The root's own name holds an invalid byte too, so the replacement is checked in the path
  // prefix that every child inherits.
  const fs::path root = dir / "proj\xFF";
  // Covers bytes that are not UTF-8, the two printable characters JSON must escape, control
  // characters with and without a short escape, and U+2028, which JSON allows unescaped.
  const std::string names[] = {"bad\xFF\xFE.md", "q\"uote.md",   "back\\slash.md",
                               "new\nline.md",   "sep\u2028.md", "tab\t\x01.md"};
  for (const auto& name : names) make_note(root / name);
  make_note(root / "dir\xC3" / "in.md");
  const auto text = read_dir_tree_json(root.string());
  ASSERT_TRUE(text);
  const Json tree = Json::parse(*text);  // throws on invalid JSON or UTF-8
  const std::string r = dir.path().string() + "/proj\uFFFD";
  EXPECT_EQ(tree["path"], r);
  EXPECT_EQ(tree["name"], "proj\uFFFD");
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& child : tree["children"]) got.emplace_back(child["path"], child["name"]);
  // Each invalid byte here turns into one U+FFFD, so \xFF\xFE gives two and the lone \xC3 gives
  // one. "back" comes before "bad" because 'c' is less than 'd'.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {r + "/dir\uFFFD", "dir\uFFFD"},
      {r + "/back\\slash.md", "back\\slash.md"},
      {r + "/bad\uFFFD\uFFFD.md", "bad\uFFFD\uFFFD.md"},
      {r + "/new\nline.md", "new\nline.md"},
      {r + "/q\"uote.md", "q\"uote.md"},
      {r + "/sep\u2028.md", "sep\u2028.md"},
      {r + "/tab\t\x01.md", "tab\t\x01.md"}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(tree["children"][0]["children"][0]["path"], r + "/dir\uFFFD/in.md");
  // Six notes in the root and in.md below it. That folder can only be opened by its raw bytes, as
  // no folder has the replaced name.
  EXPECT_EQ(count_markdown(root.string()), 7u);
}

// Links back into the folder itself and its parent would multiply the walk
// by eight at every level; each is listed once, empty, and not entered.
TEST(ReadDirTree, LinksBackToAncestorsAreNotEntered) {
  TempDir dir;
  const fs::path root = dir / "proj";
  make_note(root / "sub" / "a.md");
  for (int i = 0; i < 4; ++i) {
    // A relative target is resolved from the folder holding the link, so "." leads to sub itself
    // and ".." to proj, both on the chain while sub is being listed.
    fs::create_directory_symlink(".", root / "sub" / ("self" + std::to_string(i)));
    fs::create_directory_symlink("..", root / "sub" / ("up" + std::to_string(i)));
  }
  // Both walks run in a child process, and its status is checked before its output is compared.
  const auto result = testing::in_child([&](int fd) {
    testing::say(fd, read_dir_tree_json(root.string()).value_or("none"));
    testing::say(fd, std::to_string(count_markdown(root.string())));
  });
  ASSERT_EQ(result.status, 0) << "the walk did not end";
  const std::string s = root.string() + "/sub";
  std::vector<std::string> sub;
  for (const char* kind : {"self", "up"})
    for (int i = 0; i < 4; ++i) {
      const std::string name = kind + std::to_string(i);
      sub.push_back(folder(s + "/" + name, name, {}));
    }
  sub.push_back(file(s + "/a.md", "a.md"));
  // The count is 1 because a.md is reached only through the real sub; a link that was entered
  // would count it again.
  EXPECT_EQ(result.lines, folder(root.string(), "proj", {folder(s, "sub", sub)}) + "\n1\n");
}

// A folder that cannot be listed is still answered, empty; a root whose
// metadata cannot be read is an error. Checked as an unprivileged user.
TEST(ReadDirTree, UnreadableFolders) {
  TempDir dir;
  const fs::path root = dir / "proj";
  make_note(root / "locked" / "in.md");
  make_note(root / "open.md");
  // The walk runs as another user, who needs read and search permission on the way down to the
  // locked folder; otherwise the root itself would fail.
  fs::permissions(dir.path(),
                  fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(root, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(root / "locked", fs::perms::none);
  const std::string r = root.string();
  const auto result = testing::in_child([&](int fd) {
    // The superuser passes permission checks, so the child gives up its rights first. The group is
    // changed before the user, since after setuid it would no longer have the right to do so.
    // Failing that it exits with 3, which the status check below reports.
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (!nobody || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) _exit(3);
    }
    testing::say(fd, read_dir_tree_json(r).value_or("none"));
    testing::say(fd, read_dir_tree_json(r + "/locked").value_or("none"));
    // Without search permission on "locked" the metadata of in.md cannot be read, so this root
    // gives no tree, while "locked" itself can still be examined from its parent and is answered
    // empty.
    testing::say(fd, read_dir_tree_json(r + "/locked/in.md").value_or("none"));
    testing::say(fd, std::to_string(count_markdown(r)));
  });
  // Restored before the assertions, since a failing ASSERT leaves the test at once and the folder
  // would stay locked.
  fs::permissions(root / "locked", fs::perms::owner_all);
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(
      result.lines,
      folder(r, "proj", {folder(r + "/locked", "locked", {}), file(r + "/open.md", "open.md")}) +
          "\n" + folder(r + "/locked", "locked", {}) + "\nnone\n1\n");
}

}  // namespace
}  // namespace tavro::workspace

// The include graph of the program's sources, folder by folder (a sub-folder
// such as shell/gtk or shell/updater is a node of its own, apart from its
// parent): dependencies run one way, platform -> shell -> the shell's own
// libraries (shell/gtk, shell/updater) -> subsystems -> app (the composition
// root); no folder includes another that includes it back, directly or round
// a longer loop; and GTK and WebKit stay inside the shell's GTK backend. Test
// sources are left out: a test may use whatever it checks against.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tavro {
namespace {

namespace fs = std::filesystem;

struct Include {
  std::string file;  // the including source, relative to src/
  std::string from;  // its folder
  std::string to;    // the included header's folder, or the header for <…>
};

int layer(const std::string& folder) {
  if (folder == "platform") return 0;
  if (folder == "shell") return 1;
  if (folder.starts_with("shell/")) return 2;  // a library built on the shell
  if (folder == "app") return 4;
  return 3;  // a subsystem
}

// The folder of a path relative to src/: everything before its last "/".
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool reaches(const std::map<std::string, std::set<std::string>>& edges, const std::string& from,
             const std::string& to, std::set<std::string>& seen) {
  if (from == to) return true;
  if (!seen.insert(from).second) return false;
  const auto it = edges.find(from);
  if (it == edges.end()) return false;
  for (const auto& next : it->second)
    if (reaches(edges, next, to, seen)) return true;
  return false;
}

// Every include that breaks the rules, one text each.
std::vector<std::string> violations(const std::vector<Include>& includes) {
  std::vector<std::string> out;
  std::map<std::string, std::set<std::string>> edges;
  for (const auto& inc : includes) {
    if (inc.to.starts_with("<")) {
      const bool toolkit = inc.to.starts_with("<gtk/") || inc.to.starts_with("<gdk/") ||
                           inc.to.starts_with("<webkit2/") || inc.to.starts_with("<libsoup/") ||
                           inc.to.starts_with("<jsc/");
      if (toolkit && !inc.file.starts_with("shell/gtk/"))
        out.push_back(inc.file + " includes " + inc.to + " outside shell/gtk");
      continue;
    }
    if (inc.from == inc.to) continue;
    if (layer(inc.to) > layer(inc.from)) {
      out.push_back(inc.file + ": " + inc.from + " includes " + inc.to + ", which sits above it");
      continue;
    }
    edges[inc.from].insert(inc.to);
  }
  for (const auto& inc : includes) {
    if (inc.to.starts_with("<") || inc.from == inc.to) continue;
    if (layer(inc.to) != layer(inc.from)) continue;  // the layers keep these one way
    std::set<std::string> seen;
    if (reaches(edges, inc.to, inc.from, seen))
      out.push_back(inc.file + ": " + inc.from + " includes " + inc.to + ", which includes " +
                    inc.from + " back");
  }
  return out;
}

// The includes of every program source under src/, tests left out.
std::vector<Include> scan(const fs::path& src) {
  std::vector<Include> out;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const fs::path& path = entry.path();
    const std::string name = path.filename().string();
    if (!entry.is_regular_file() || name.ends_with("_test.cpp")) continue;
    if (path.extension() != ".h" && path.extension() != ".cpp") continue;
    const std::string file = fs::relative(path, src).string();
    const std::string folder = folder_of(file);
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      const size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos || line.compare(start, 8, "#include") != 0) continue;
      const size_t open = line.find_first_of("\"<", start + 8);
      if (open == std::string::npos) continue;
      const char close = line[open] == '"' ? '"' : '>';
      const size_t end = line.find(close, open + 1);
      if (end == std::string::npos) continue;
      const std::string target = line.substr(open + 1, end - open - 1);
      if (line[open] == '<') {
        out.push_back({file, folder, "<" + target + ">"});
      } else if (const std::string to = folder_of(target);
                 !to.empty() && fs::is_directory(src / to)) {
        out.push_back({file, folder, to});
      }
    }
  }
  return out;
}

TEST(IncludeGraph, FindsEachKindOfBrokenRule) {
  struct Case {
    const char* name;
    std::vector<Include> includes;
    size_t broken;
  };
  const Case cases[] = {
      {"layers in order",
       {{"app/a.cpp", "app", "host"},
        {"menu/m.cpp", "menu", "host"},
        {"host/h.cpp", "host", "settings"},
        {"settings/s.cpp", "settings", "shell"},
        {"shell/s.cpp", "shell", "platform"},
        {"shell/gtk/g.cpp", "shell/gtk", "<gtk/gtk.h>"},
        {"shell/gtk/g.cpp", "shell/gtk", "shell/updater"},
        {"shell/updater/u.cpp", "shell/updater", "shell"},
        {"descriptor/d.cpp", "descriptor", "shell/updater"},
        {"platform/p.cpp", "platform", "<glib.h>"}},
       0},
      {"a subsystem includes the root", {{"host/h.cpp", "host", "app"}}, 1},
      {"the shell includes a subsystem", {{"shell/s.cpp", "shell", "settings"}}, 1},
      {"the platform includes the shell", {{"platform/p.cpp", "platform", "shell"}}, 1},
      {"two subsystems include each other",
       {{"host/h.cpp", "host", "menu"}, {"menu/m.cpp", "menu", "host"}},
       2},
      {"a longer loop",
       {{"host/h.cpp", "host", "menu"},
        {"menu/m.cpp", "menu", "settings"},
        {"settings/s.cpp", "settings", "host"}},
       3},
      {"GTK outside its backend", {{"host/h.cpp", "host", "<webkit2/webkit2.h>"}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(violations(c.includes).size(), c.broken);
  }
}

// A sub-folder is a node apart from its parent, so a loop through one is seen.
TEST(IncludeGraph, FindsLoopsThroughSubFolders) {
  struct Case {
    const char* name;
    std::vector<Include> includes;
    size_t broken;
  };
  const Case cases[] = {
      {"the shell includes a library built on it",
       {{"shell/context.h", "shell", "shell/updater"},
        {"shell/updater/page_ops.h", "shell/updater", "shell"}},
       1},
      {"the shell includes its GTK backend", {{"shell/app.h", "shell", "shell/gtk"}}, 1},
      {"two of the shell's libraries include each other",
       {{"shell/gtk/a.cpp", "shell/gtk", "shell/updater"},
        {"shell/updater/b.cpp", "shell/updater", "shell/gtk"}},
       2},
      {"a library of the shell includes a subsystem",
       {{"shell/updater/u.cpp", "shell/updater", "host"}},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(violations(c.includes).size(), c.broken);
  }
  // The scan names a sub-folder by its whole path.
  const auto includes = scan(fs::path(TAVRO_SOURCE_DIR) / "src");
  size_t from_gtk = 0;
  for (const auto& inc : includes) from_gtk += inc.from == "shell/gtk" && inc.to == "shell";
  EXPECT_GT(from_gtk, 0u);
}

TEST(IncludeGraph, TheProgramKeepsItsLayers) {
  const auto includes = scan(fs::path(TAVRO_SOURCE_DIR) / "src");
  // The scan sees the root assembling the subsystems.
  size_t from_root = 0;
  for (const auto& inc : includes) from_root += inc.from == "app" && layer(inc.to) == 3;
  EXPECT_GT(from_root, 0u);
  for (const auto& broken : violations(includes)) ADD_FAILURE() << broken;
}

}  // namespace
}  // namespace tavro

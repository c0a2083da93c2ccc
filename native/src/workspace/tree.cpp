#include "workspace/tree.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "documents/names.h"
#include "platform/file_io.h"
#include "platform/utf8.h"
#include "workspace/entry_names.h"
#include "workspace/folder_walk.h"
#include "workspace/json_text.h"

namespace tavro::workspace {
namespace {

// The threads that list and write a tree at most, the calling one included.
const size_t kWalkThreads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);

struct Node {
  std::string name;  // valid UTF-8
  std::string key;   // the name lower-cased: the sort key, computed once
  std::string raw;   // a folder's name as listed, by which it is opened
  bool dir = false;
  std::vector<Node> children;
};

// Folders first; then lower-cased names byte by byte (a prefix first); equal
// keys keep the listing's order, the sort being stable.
bool tree_child_order(const Node& a, const Node& b) {
  if (a.dir != b.dir) return a.dir;
  return a.key < b.key;
}

std::string valid_text(std::string_view bytes) {
  return platform::is_valid_utf8(bytes) ? std::string(bytes) : platform::utf8_lossy(bytes);
}

// Lists the entries of an open folder into `out`, sorted; the folders among
// them are not listed yet.
void list_entries(DIR* dir, std::vector<Node>& out) {
  const int parent = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view raw = entry->d_name;
    if (is_dot_entry(entry->d_name) || is_skipped_name(raw)) continue;
    const EntryKind kind = entry_kind(parent, *entry);
    if (kind == EntryKind::Unreadable) continue;
    Node node;
    node.name = valid_text(raw);
    node.key = lower_case(node.name);
    if (kind == EntryKind::Other) {
      if (has_markdown_ending(node.key)) out.push_back(std::move(node));
      continue;
    }
    node.dir = true;
    node.raw = raw;
    out.push_back(std::move(node));
  }
  if (out.size() > 1) std::stable_sort(out.begin(), out.end(), tree_child_order);
}

// Lists the folder `node` of the open folder `parent`, at `depth`, with
// everything below it down to the depth limit.
void list_below(int parent, int depth, AncestorChain& chain, Node& node) {
  if (depth >= kTreeListDepth) return;
  chain.walk(open_folder_at(parent, node.raw.c_str()), [&](DIR* dir) {
    list_entries(dir, node.children);
    for (Node& child : node.children)
      if (child.dir) list_below(::dirfd(dir), depth + 1, chain, child);
  });
}

// Writes the start of the node at `path` named `name`, both already
// JSON-escaped, its path left out when `paths` is Root: a file's whole node,
// or a folder's up to its first child.
void write_head(std::string& out, std::string_view path, std::string_view name, bool dir,
                TreePaths paths) {
  if (paths == TreePaths::Every) {
    out += "{\"path\":\"";
    out += path;
    out += "\",\"name\":\"";
  } else {
    out += "{\"name\":\"";
  }
  out += name;
  out += dir ? "\",\"dir\":true,\"children\":[" : "\",\"dir\":false}";
}

// Joins the child's JSON-escaped name to its folder's path; answers where
// the name starts.
size_t join_child(std::string& path, const Node& child) {
  if (path.empty() || path.back() != '/') path += '/';
  const size_t start = path.size();
  append_json_string_body(path, child.name);
  return start;
}

// Writes the node at `path` named `name`, both already JSON-escaped. The
// name is read before the path buffer grows (it may point into it), and the
// buffer is as it was when this returns.
void write_node(std::string& out, std::string& path, std::string_view name, const Node& node,
                TreePaths paths) {
  write_head(out, path, name, node.dir, paths);
  if (!node.dir) return;
  const size_t base = path.size();
  for (size_t i = 0; i < node.children.size(); ++i) {
    if (i > 0) out += ',';
    const size_t name_start = join_child(path, node.children[i]);
    write_node(out, path, std::string_view(path).substr(name_start), node.children[i], paths);
    path.resize(base);
  }
  out += "]}";
}

// Runs work(0) to work(count - 1) spread over a few threads, the calling one
// among them, and returns once all are done; the first exception any of
// them threw is then thrown here.
void run_spread(size_t count, const std::function<void(size_t)>& work) {
  const size_t threads = std::min<size_t>(count, kWalkThreads);
  std::atomic<size_t> next{0};
  std::mutex lock;
  std::exception_ptr failure;
  auto loop = [&] {
    try {
      for (size_t i; (i = next++) < count;) work(i);
    } catch (...) {
      next = count;
      const std::lock_guard hold(lock);
      if (!failure) failure = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;
    try {
      for (size_t t = 1; t < threads; ++t) helpers.emplace_back(loop);
    } catch (const std::system_error&) {
      // No more threads to be had: the ones running, this one among them, do it all.
    }
    loop();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::optional<std::string> read_dir_tree_json(std::string_view path, TreePaths paths) {
  if (platform::holds_nul(path)) return std::nullopt;
  struct stat st;
  if (::stat(std::string(path).c_str(), &st) != 0) return std::nullopt;
  Node root;
  root.name = documents::name_of_path(path);
  root.dir = S_ISDIR(st.st_mode);
  if (!root.dir && (is_hidden_name(root.name) || !is_markdown_name(root.name))) return std::nullopt;

  // The root's path is the argument itself, and its name need not be the
  // path's last bytes ("/n/notes/" is named "notes").
  std::string ui_path;
  append_json_string_body(ui_path, platform::utf8_lossy(path));
  std::string name;
  append_json_string_body(name, root.name);
  std::string out;
  if (!root.dir) {
    write_node(out, ui_path, name, root, TreePaths::Every);
    return out;
  }

  // Each of the root's entries is listed to the depth limit and written by
  // one of a few threads; the answer is the same as one thread's.
  std::vector<std::string> parts;
  AncestorChain chain;
  chain.walk(open_folder(path), [&](DIR* dir) {
    list_entries(dir, root.children);
    parts.resize(root.children.size());
    run_spread(root.children.size(), [&](size_t i) {
      Node& child = root.children[i];
      if (child.dir) {
        AncestorChain own = chain;
        list_below(::dirfd(dir), 1, own, child);
      }
      std::string child_path = ui_path;
      const size_t name_start = join_child(child_path, child);
      write_node(parts[i], child_path, std::string_view(child_path).substr(name_start), child,
                 paths);
    });
  });
  size_t size = ui_path.size() + name.size() + 64;
  for (const std::string& part : parts) size += part.size() + 1;
  out.reserve(size);
  write_head(out, ui_path, name, true, TreePaths::Every);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += ',';
    out += parts[i];
  }
  out += "]}";
  return out;
}

}  // namespace tavro::workspace

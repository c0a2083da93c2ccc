#include "workspace/tree.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "documents/names.h"
#include "platform/file_io.h"
#include "platform/utf8.h"
#include "workspace/entry_names.h"
#include "workspace/folder_walk.h"
#include "workspace/json_text.h"

namespace tavro::workspace {
namespace {

struct Node {
  std::string name;  // valid UTF-8
  std::string key;   // the name lower-cased: the sort key, computed once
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

// Lists the folder at `depth` into `out`, sorted.
void list_folder(DIR* dir, int depth, AncestorChain& chain, std::vector<Node>& out) {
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
    if (depth + 1 < kTreeListDepth) {
      chain.walk(open_folder_at(parent, entry->d_name),
                 [&](DIR* child) { list_folder(child, depth + 1, chain, node.children); });
    }
    out.push_back(std::move(node));
  }
  if (out.size() > 1) std::stable_sort(out.begin(), out.end(), tree_child_order);
}

// Writes the node at `path` named `name`, both already JSON-escaped. The
// name is read before the path buffer grows (it may point into it), and the
// buffer is as it was when this returns.
void write_node(std::string& out, std::string& path, std::string_view name, const Node& node) {
  out += "{\"path\":\"";
  out += path;
  out += "\",\"name\":\"";
  out += name;
  if (!node.dir) {
    out += "\",\"dir\":false}";
    return;
  }
  out += "\",\"dir\":true,\"children\":[";
  const size_t base = path.size();
  const bool separator = path.empty() || path.back() != '/';
  for (size_t i = 0; i < node.children.size(); ++i) {
    if (i > 0) out += ',';
    if (separator) path += '/';
    const size_t name_start = path.size();
    append_json_string_body(path, node.children[i].name);
    write_node(out, path, std::string_view(path).substr(name_start), node.children[i]);
    path.resize(base);
  }
  out += "]}";
}

}  // namespace

std::optional<std::string> read_dir_tree_json(std::string_view path) {
  if (platform::holds_nul(path)) return std::nullopt;
  struct stat st;
  if (::stat(std::string(path).c_str(), &st) != 0) return std::nullopt;
  Node root;
  root.name = documents::name_of_path(path);
  if (S_ISDIR(st.st_mode)) {
    root.dir = true;
    AncestorChain chain;
    chain.walk(open_folder(path), [&](DIR* dir) { list_folder(dir, 0, chain, root.children); });
  } else if (is_hidden_name(root.name) || !is_markdown_name(root.name)) {
    return std::nullopt;
  }

  // The root's path is the argument itself, and its name need not be the
  // path's last bytes ("/n/notes/" is named "notes").
  std::string ui_path;
  append_json_string_body(ui_path, platform::utf8_lossy(path));
  std::string name;
  append_json_string_body(name, root.name);
  std::string out;
  write_node(out, ui_path, name, root);
  return out;
}

}  // namespace tavro::workspace

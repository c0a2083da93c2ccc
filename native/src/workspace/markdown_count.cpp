/*
 * Adds up the notes of a folder and its subfolders. count_markdown opens the root and passes it to
 * an AncestorChain, which calls count_in for a folder it accepts. count_in sends subfolders back
 * through that same chain, so one ancestor check and one counter serve the whole walk.
 */
#include "workspace/markdown_count.h"

#include "platform/utf8.h"
#include "workspace/entry_names.h"
#include "workspace/folder_walk.h"

namespace tavro::workspace {
namespace {

// Counts the notes of the folder at `depth`.
void count_in(DIR* dir, int depth, AncestorChain& chain, std::uint64_t& count) {
  const int parent = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view raw = entry->d_name;
    if (is_hidden_name(raw)) continue;  // "." and ".." too
    const EntryKind kind = entry_kind(parent, *entry);
    if (kind == EntryKind::Other) {
      const bool note = platform::is_valid_utf8(raw) ? is_markdown_name(raw)
                                                     : is_markdown_name(platform::utf8_lossy(raw));
      if (note) ++count;
      continue;
    }
    // A folder at depth 12 is read, but its subfolders would be at 13 and are not opened.
    if (kind != EntryKind::Folder || raw == "node_modules" || depth + 1 > kCountReadDepth) continue;
    chain.walk(open_folder_at(parent, entry->d_name),
               [&](DIR* child) { count_in(child, depth + 1, chain, count); });
  }
}

}  // namespace

std::uint64_t count_markdown(std::string_view path) {
  std::uint64_t count = 0;
  AncestorChain chain;
  chain.walk(open_folder(path), [&](DIR* dir) { count_in(dir, 0, chain, count); });
  return count;
}

}  // namespace tavro::workspace

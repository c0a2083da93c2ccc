#include "workspace/markdown_count.h"

#include <unistd.h>

#include <memory>

#include "commands/utf8.h"
#include "workspace/entry_names.h"
#include "workspace/folder_walk.h"

namespace tavro::workspace {
namespace {

// Counts the notes of the open folder `fd` at `depth`, already on the chain.
// Takes the descriptor.
void count_in(int fd, int depth, AncestorChain& chain, std::uint64_t& count) {
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (!dir) {
    ::close(fd);
    return;
  }
  const int parent = ::dirfd(dir.get());
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view raw = entry->d_name;
    if (is_hidden_name(raw)) continue;  // "." and ".." too
    const EntryKind kind = entry_kind(parent, *entry);
    if (kind == EntryKind::Other) {
      const bool note = commands::is_valid_utf8(raw) ? is_markdown_name(raw)
                                                     : is_markdown_name(commands::utf8_lossy(raw));
      if (note) ++count;
      continue;
    }
    if (kind != EntryKind::Folder || raw == "node_modules" || depth + 1 > kCountReadDepth) continue;
    const int child = open_folder_at(parent, entry->d_name);
    if (child < 0) continue;
    if (chain.enter(child)) {
      count_in(child, depth + 1, chain, count);
      chain.leave();
    } else {
      ::close(child);
    }
  }
}

}  // namespace

std::uint64_t count_markdown(std::string_view path) {
  std::uint64_t count = 0;
  const int fd = open_folder(path);
  if (fd < 0) return 0;
  AncestorChain chain;
  if (chain.enter(fd))
    count_in(fd, 0, chain, count);
  else
    ::close(fd);
  return count;
}

}  // namespace tavro::workspace

/*
 * Opens folders as descriptors, tells what an entry is with as few metadata reads as it can, and
 * stops a walk from running in circles. A walk opens its root by path and each child through the
 * open parent's descriptor. AncestorChain::enter then turns that descriptor into a listing or
 * closes it.
 */
#include "workspace/folder_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file_io.h"

namespace tavro::workspace {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

}  // namespace

int open_folder(std::string_view path) {
  if (platform::holds_nul(path)) return -1;
  return ::open(std::string(path).c_str(), kFolderFlags);
}

int open_folder_at(int parent, const char* name) { return ::openat(parent, name, kFolderFlags); }

EntryKind entry_kind(int parent, const dirent& entry) {
  switch (entry.d_type) {
    case DT_DIR:
      return EntryKind::Folder;
    case DT_LNK:
    case DT_UNKNOWN:
      break;
    default:
      return EntryKind::Other;
  }
  struct stat st;
  if (::fstatat(parent, entry.d_name, &st, 0) != 0) return EntryKind::Unreadable;
  return S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::Other;
}

bool is_dot_entry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

std::unique_ptr<DIR, DirCloser> AncestorChain::enter(int fd) {
  if (fd < 0) return nullptr;
  struct stat st;
  bool ancestor = ::fstat(fd, &st) != 0;
  for (const Id& id : chain_)
    if (id.dev == st.st_dev && id.ino == st.st_ino) ancestor = true;
  std::unique_ptr<DIR, DirCloser> listing(ancestor ? nullptr : ::fdopendir(fd));
  // fdopendir owns the descriptor only once it succeeds, so a refused or failed folder must be
  // closed here. Nothing is pushed then, which keeps walk's pop_back balanced.
  if (!listing) {
    ::close(fd);
    return nullptr;
  }
  chain_.push_back({st.st_dev, st.st_ino});
  return listing;
}

}  // namespace tavro::workspace

#pragma once
// The pieces both folder walks share: folders opened relative to their
// parent's descriptor (no path is ever rebuilt or resolved again), the kind
// of an entry told from its directory entry where that is enough, and the
// chain of folders being walked, by which a link back into an ancestor is
// recognised.
#include <dirent.h>
#include <sys/types.h>

#include <string_view>
#include <vector>

namespace tavro::workspace {

// The folder at path, opened for listing, links followed; -1 when it cannot
// be (missing, no access, not a folder, a path holding NUL).
int open_folder(std::string_view path);

// The folder named `name` inside the open folder `parent`, links followed;
// -1 when it cannot be opened.
int open_folder_at(int parent, const char* name);

enum class EntryKind { Folder, Other, Unreadable };

// What an entry of the open folder `parent` is, links followed. The kind the
// listing reports is taken as it is for anything but a link or an unknown
// kind, so plain files and folders cost no metadata read.
EntryKind entry_kind(int parent, const dirent& entry);

// True for the "." and ".." entries of a listing.
bool is_dot_entry(const char* name);

// The folders from the walk's root down to the one being listed, by device
// and inode.
class AncestorChain {
 public:
  // Adds the open folder `fd` unless it is already on the chain (a link, or a
  // bind mount, leading back into one of its own ancestors), in which case
  // it answers false and the folder must not be entered. Also false when the
  // folder's metadata cannot be read.
  bool enter(int fd);
  void leave() { chain_.pop_back(); }

 private:
  struct Id {
    dev_t dev;
    ino_t ino;
  };
  std::vector<Id> chain_;
};

// Closes a listing however the walk leaves it.
struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace tavro::workspace

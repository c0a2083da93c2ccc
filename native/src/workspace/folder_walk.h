#pragma once
// The pieces both folder walks share: folders opened relative to their
// parent's descriptor (no path is ever rebuilt or resolved again), the kind
// of an entry told from its directory entry where that is enough, and the
// chain of folders being walked, by which a link back into an ancestor is
// recognised.
#include <dirent.h>
#include <sys/types.h>

#include <memory>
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

// Closes a listing however the walk leaves it.
struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The folders from the walk's root down to the one being listed, by device
// and inode.
class AncestorChain {
 public:
  // Lists the open folder `fd` with visit(DIR*), the folder on the chain
  // meanwhile. A folder already on the chain (a link, or a bind mount,
  // leading back into one of its own ancestors) is not entered, nor one
  // whose metadata or listing cannot be read. Takes the descriptor; -1 is
  // passed over.
  template <class Visit>
  void walk(int fd, Visit&& visit) {
    std::unique_ptr<DIR, DirCloser> listing = enter(fd);
    if (!listing) return;
    visit(listing.get());
    chain_.pop_back();
  }

 private:
  struct Id {
    dev_t dev;
    ino_t ino;
  };
  std::unique_ptr<DIR, DirCloser> enter(int fd);
  std::vector<Id> chain_;
};

}  // namespace tavro::workspace

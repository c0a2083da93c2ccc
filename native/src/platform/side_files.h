#pragma once
// The hidden files a save keeps beside the file it writes: the new content
// on its way to replacing the file, or a copy of it kept while the file is
// overwritten in place.
//
// Each is named "." + the file's name + "." + 16 hex digits + "~": the
// leading '.' keeps it out of the folder tree and its watcher, the rest
// marks it as this program's. A save holds an exclusive flock on each side
// file it uses, from before the file has a name until it is gone; so a side
// file that nobody holds was left by a save that never finished (the program
// was killed) and may be removed.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace tavro::platform {

// Whether `entry` (a name in a folder) is a side file of the file `name`.
bool is_side_file_of(std::string_view entry, std::string_view name);

// Whether `entry` is a side file of any file.
bool is_side_file(std::string_view entry);

// A new side file of `target` (a path), opened for writing and locked, with
// its path in `path`. Answers the descriptor, or -errno.
int create_side_file(const std::string& target, mode_t mode, std::string& path);

// Gives an unnamed file (O_TMPFILE), already locked, a side file's name
// beside `target`, in `path`. Answers 0 or the error number.
int name_side_file(int fd, const std::string& target, std::string& path);

// Removes the side files of `target` that no save holds, except a complete
// journal of an overwrite of it still to be finished (platform/
// save_journal.h). Best effort: what cannot be checked is left alone.
void remove_abandoned_side_files(const std::string& target);

}  // namespace tavro::platform

#pragma once
// Reading and writing whole files (notes, settings). Errors are the system's
// error numbers.
//
// Reads never block: anything that is not a regular file (a folder, a pipe, a
// device, a socket) is refused before a byte is read. Writes replace the file
// through a temporary file, so a failed or killed save never leaves half a
// note behind.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tavro::platform {

// True when the path holds a NUL byte: system calls would stop there and act
// on another path.
bool holds_nul(std::string_view path);

// The whole content of the regular file at path (links followed). EISDIR for
// a folder, EINVAL for any other kind of item, EFBIG for a file longer than
// `limit` bytes (nothing of it is read).
std::expected<std::string, int> read_regular_file(std::string_view path, size_t limit = SIZE_MAX);

// Whether the regular file at path (links followed) holds exactly these
// bytes. A file of another length is not read at all, and one of the same
// length only up to its first difference; anything that is not a regular
// file holds no bytes.
bool file_holds(std::string_view path, std::string_view bytes);

// False when the file has no write permission at all, or the program may not
// write it; true when that cannot be told (e.g. the file is missing).
bool may_write(std::string_view path);

// Makes the file at path hold exactly these bytes.
//
// First an overwrite of the file that a kill cut short is finished from its
// journal (platform/save_journal.h). The bytes then go to a new file in the
// folder of the real target, links resolved so that a link stays a link; it
// takes the old file's owner, extended attributes (its access list
// included) and mode, is flushed to disk and renamed over the target. The new file has no
// name until just before the rename where the file system allows it, and is
// otherwise a hidden side file (platform/side_files.h); a failure on the way
// removes it and leaves the old bytes in place, and a successful save removes
// the side files that a killed save left beside the target.
//
// Where the folder cannot take a new file, where the owner or an attribute
// cannot be kept, where the file has other hard links (which must keep
// seeing it) or where the path is a dangling link, the file is overwritten
// in place instead: the room for the new bytes is set aside first (a full
// disk refuses the save with the old bytes intact), and a flushed journal of
// the new bytes waits beside the file until the overwrite is flushed, so that
// the next read or save finishes an overwrite a crash cut short.
//
// Refuses a folder (EISDIR) and any other non-regular item (EINVAL). The
// folder of a new file is not created.
std::expected<void, int> write_file(std::string_view path, std::string_view bytes);

// Removes the side files that killed saves left beside the file at path
// (links resolved), the journal of an overwrite still to be finished
// excepted: for a save that finds the file already holding its bytes and so
// writes nothing.
void remove_leftovers_of_killed_saves(std::string_view path);

// Writes all of bytes at offset, going on after short writes and EINTR:
// 0, or the errno of the write that failed.
int write_all(int fd, std::string_view bytes, off_t offset);

}  // namespace tavro::platform

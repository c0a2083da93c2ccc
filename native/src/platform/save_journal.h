#pragma once
// The journal of a save that overwrites a file in place.
//
// Before the first byte of the file changes, the whole new content is
// written to a side file beside it (platform/side_files.h) under a header
// that names the file (device and inode), gives the content's length and a
// hash of header and content, and is flushed to disk; once the overwrite is
// flushed the journal is removed. So a complete journal beside a file whose
// bytes differ from it marks an overwrite that a kill cut short, and holds
// the text the file was to have. A journal that was itself cut short fails
// its length or its hash, and is never taken for complete.
#include <sys/stat.h>

#include <expected>
#include <string>
#include <string_view>

namespace tavro::platform {

// An open, locked journal; the descriptor is the caller's to close.
struct JournalFile {
  int fd = -1;
  std::string path;
};

// Writes a complete, flushed journal of `bytes` for the file `file` (its
// identity, from fstat) at the real path `target`. A JournalFile without a
// path (and no error) when the folder cannot take a new file; an error when
// the journal cannot be written whole (nothing is then left behind).
std::expected<JournalFile, int> write_journal(const std::string& target, const struct stat& file,
                                              std::string_view bytes);

// Whether the open side file is a complete journal of the file `file`.
bool is_complete_journal_of(int fd, const struct stat& file);

// When a complete journal of an overwrite that a kill cut short lies in the
// folder of the file at path (links resolved; the journal may carry the name
// of another hard link of the file there), finishes that overwrite from it: the
// file, kept as the same inode so that its other links see it too, gets the
// journal's content, and the journal is removed. True only when the file's
// bytes were changed so. A journal whose content the file already holds, or
// whose file was written since in a way the cut overwrite cannot have left
// it (another length), is just removed: its overwrite is over. Journals held by a save still under
// way, and ones that are not complete, are left alone; when the file cannot be written, the journal
// stays for a later try.
bool finish_interrupted_overwrite(std::string_view path);

}  // namespace tavro::platform

#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/file_attributes.h"
#include "platform/save_journal.h"
#include "platform/side_files.h"

namespace tavro::platform {
namespace {

int refusal_for(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  return 0;
}

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

int flush(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

// Makes a rename or a new name in the folder of path durable; a failure here
// loses nothing.
void flush_folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

// Sets aside the blocks for `length` bytes without changing the file's size
// or content. A file system that cannot set blocks aside is not an error.
int reserve(int fd, size_t length) {
  if (length == 0) return 0;
  for (;;) {
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0) return 0;
    if (errno == EINTR) continue;
    return errno == EOPNOTSUPP || errno == ENOSYS ? 0 : errno;
  }
}

// The file at path, links resolved, or path itself when it cannot be told.
std::string real_path_of(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string real(resolved);
  std::free(resolved);
  return real;
}

// Overwrites the file at path with the bytes, keeping its inode (and so its
// other hard links). The room for the new bytes is set aside first, so a
// full disk refuses the save before the first old byte changes; and a
// journal of the new bytes (platform/save_journal.h) sits beside the file
// until the overwrite is flushed, so that the next read finishes an
// overwrite a crash cut short.
std::expected<void, int> overwrite_in_place(const std::string& path, std::string_view bytes) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
  if (fd.get() < 0) return std::unexpected(errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(errno);
  if (const int refused = refusal_for(st)) return std::unexpected(refused);
  if (const int error = reserve(fd.get(), bytes.size())) return std::unexpected(error);

  const std::string real = real_path_of(path);
  auto journal = write_journal(real, st, bytes);
  if (!journal) return std::unexpected(journal.error());
  const Fd held(journal->fd);
  int error = write_all(fd.get(), bytes, 0);
  if (!error && static_cast<uintmax_t>(st.st_size) > bytes.size() &&
      ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0)
    error = errno;
  if (!error) error = flush(fd.get());
  // On a failure the note may hold part of the new text: the journal stays,
  // for the next read to finish the overwrite.
  if (error) return std::unexpected(error);
  if (!journal->path.empty()) ::unlink(journal->path.c_str());
  remove_abandoned_side_files(real);
  return {};
}

// The path whose directory entry the temporary file replaces, or none when
// the file must be overwritten in place.
std::optional<std::string> replacement_target(const std::string& path,
                                              const struct stat* existing) {
  if (path.empty() || path.back() == '/') return std::nullopt;
  struct stat link;
  if (existing) {
    if (existing->st_nlink > 1) return std::nullopt;
    if (::lstat(path.c_str(), &link) != 0) return std::nullopt;
    if (!S_ISLNK(link.st_mode)) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return std::nullopt;
    std::string real(resolved);
    std::free(resolved);
    return real;
  }
  // Nothing readable at path: a new file, or a dangling link whose target an
  // ordinary open would create.
  if (::lstat(path.c_str(), &link) == 0 || errno != ENOENT) return std::nullopt;
  return path;
}

enum class Outcome { Replaced, Failed, UseInPlace };

// Writes the bytes to a new file beside target and renames it over target.
// The new file is made without a name where the file system allows it and
// given one only for the rename, so a crash leaves nothing behind; otherwise
// it is a side file from the start, which the next save removes if a crash
// leaves it. UseInPlace when the new file could not be made to stand in for
// the old one; nothing is left behind in any case but success.
Outcome replace_through_temporary(const std::string& target, std::string_view bytes,
                                  const struct stat* existing, int& error,
                                  bool unnamed_first = true) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  std::string named;
  Fd fd(unnamed_first ? ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1);
  if (fd.get() >= 0) {
    ::flock(fd.get(), LOCK_EX);  // before it has a name: never taken for abandoned
  } else {
    const int made = create_side_file(target, 0666, named);
    if (made < 0) return Outcome::UseInPlace;
    fd = Fd(made);
  }
  const auto discard = [&](Outcome outcome) {
    if (!named.empty()) ::unlink(named.c_str());
    return outcome;
  };

  if (existing) {
    struct stat made;
    if (::fstat(fd.get(), &made) != 0) return discard(Outcome::UseInPlace);
    const bool other_owner = made.st_uid != existing->st_uid || made.st_gid != existing->st_gid;
    if (other_owner && ::fchown(fd.get(), existing->st_uid, existing->st_gid) != 0)
      return discard(Outcome::UseInPlace);
    // The attributes before the mode: an access list sets the mode's group
    // bits, and the mode then sets them back exactly.
    if (copy_attributes(target, fd.get()) != 0) return discard(Outcome::UseInPlace);
    if (::fchmod(fd.get(), existing->st_mode & 07777) != 0) return discard(Outcome::UseInPlace);
  }
  error = write_all(fd.get(), bytes, 0);
  if (!error) error = flush(fd.get());
  if (error) return discard(Outcome::Failed);
  if (named.empty() && name_side_file(fd.get(), target, named) != 0) {
    // The unnamed file cannot be linked in here: write a named one instead.
    return replace_through_temporary(target, bytes, existing, error, false);
  }
  if (::rename(named.c_str(), target.c_str()) != 0) {
    error = errno;
    return discard(Outcome::Failed);
  }
  flush_folder_of(target);
  remove_abandoned_side_files(target);
  return Outcome::Replaced;
}

}  // namespace

bool holds_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

namespace {

// Asks for the fresh room a big file is read into to be backed by huge
// pages where the system allows it: one fault for each 2 MiB instead of
// each 4 KiB makes reading a long note markedly cheaper. Only a hint.
void advise_huge_pages(char* start, size_t length) {
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  if (length < 2 * kHuge) return;
  const uintptr_t from = (reinterpret_cast<uintptr_t>(start) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(start) + length) & ~(kHuge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace

std::expected<std::string, int> read_regular_file(std::string_view path_view, size_t limit) {
  if (holds_nul(path_view)) return std::unexpected(EINVAL);
  const std::string path(path_view);
  // Checked before opening, so that no device is ever opened, and again on
  // the open file, in case the item was swapped in between.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(errno);
  if (const int refused = refusal_for(st)) return std::unexpected(refused);
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return std::unexpected(errno);
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(errno);
  if (const int refused = refusal_for(st)) return std::unexpected(refused);
  if (static_cast<uintmax_t>(st.st_size) > limit) return std::unexpected(EFBIG);

  std::string data;
  size_t filled = 0;
  size_t capacity = static_cast<size_t>(st.st_size) + 1;  // one more byte to see the end
  int error = 0;
  for (;;) {
    // Grown without filling the new room with zeros first: the read does.
    data.resize_and_overwrite(capacity, [&](char* buffer, size_t size) {
      advise_huge_pages(buffer + filled, size - filled);
      while (filled < size) {
        const ssize_t n = ::read(fd.get(), buffer + filled, size - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        filled += static_cast<size_t>(n);
      }
      return filled;
    });
    if (error) return std::unexpected(error);
    if (filled > limit) return std::unexpected(EFBIG);
    if (filled < capacity) break;
    capacity *= 2;  // the file grew while we read it
  }
  return data;
}

bool file_holds(std::string_view path_view, std::string_view bytes) {
  if (holds_nul(path_view)) return false;
  const std::string path(path_view);
  // As in a read: a device is never opened, and the open file is checked again.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (static_cast<uintmax_t>(st.st_size) != bytes.size()) return false;
  constexpr size_t kChunk = size_t{1} << 20;
  std::string chunk;
  chunk.resize_and_overwrite(std::min(kChunk, bytes.size() + 1), [](char*, size_t size) {
    return size;  // the reads fill it
  });
  size_t compared = 0;
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return compared == bytes.size();
    const size_t got = static_cast<size_t>(n);
    // More bytes than these: the file grew since its size was read.
    if (got > bytes.size() - compared) return false;
    if (std::memcmp(chunk.data(), bytes.data() + compared, got) != 0) return false;
    compared += got;
  }
}

bool may_write(std::string_view path_view) {
  if (holds_nul(path_view)) return true;
  const std::string path(path_view);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return true;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return true;
  return !(errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY);
}

std::expected<void, int> write_file(std::string_view path_view, std::string_view bytes) {
  if (holds_nul(path_view)) return std::unexpected(EINVAL);
  const std::string path(path_view);
  // An overwrite a kill cut short is finished first: this save then
  // replaces a whole text, and no journal is left to undo it later.
  finish_interrupted_overwrite(path);
  struct stat st;
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists) {
    if (const int refused = refusal_for(st)) return std::unexpected(refused);
    // Replacing the directory entry needs only the folder's permission; a
    // file this user may not write stays refused, as an overwrite would be.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return std::unexpected(errno);
  } else if (errno != ENOENT) {
    return overwrite_in_place(path, bytes);  // reports why the path is unusable
  }
  const auto target = replacement_target(path, exists ? &st : nullptr);
  if (!target) return overwrite_in_place(path, bytes);
  int error = 0;
  switch (replace_through_temporary(*target, bytes, exists ? &st : nullptr, error)) {
    case Outcome::Replaced:
      return {};
    case Outcome::Failed:
      return std::unexpected(error);
    case Outcome::UseInPlace:
      break;
  }
  return overwrite_in_place(path, bytes);
}

void remove_leftovers_of_killed_saves(std::string_view path) {
  if (holds_nul(path)) return;
  remove_abandoned_side_files(real_path_of(std::string(path)));
}

int write_all(int fd, std::string_view bytes, off_t offset) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::pwrite(fd, p, left, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    offset += n;
    left -= static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace tavro::platform

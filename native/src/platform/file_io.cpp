#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

namespace tavro::platform {
namespace {

int refusal_for(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  return 0;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the error of close itself.
  int close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

int write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return 0;
}

std::expected<void, int> overwrite_in_place(const std::string& path, std::string_view bytes) {
  Fd fd(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
  if (fd.get() < 0) return std::unexpected(errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(errno);
  if (const int refused = refusal_for(st)) return std::unexpected(refused);
  if (const int error = write_all(fd.get(), bytes)) return std::unexpected(error);
  if (const int error = fd.close()) return std::unexpected(error);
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

std::string temporary_name(const std::string& target) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%016llx~", static_cast<unsigned long long>(random()));
  return folder + "." + base + suffix;
}

enum class Outcome { Replaced, Failed, UseInPlace };

// Writes the bytes to a fresh hidden file beside target and renames it over
// target. UseInPlace when the temporary file could not be made to stand in
// for the old one; nothing is left behind in any case but success.
Outcome replace_through_temporary(const std::string& target, std::string_view bytes,
                                  const struct stat* existing, int& error) {
  std::string temporary;
  int fd_number = -1;
  for (int attempt = 0; attempt < 8 && fd_number < 0; ++attempt) {
    temporary = temporary_name(target);
    fd_number =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_number < 0 && errno != EEXIST) return Outcome::UseInPlace;
  }
  if (fd_number < 0) return Outcome::UseInPlace;
  Fd fd(fd_number);
  const auto discard = [&](Outcome outcome) {
    ::unlink(temporary.c_str());
    return outcome;
  };

  if (existing) {
    struct stat made;
    if (::fstat(fd.get(), &made) != 0) return discard(Outcome::UseInPlace);
    const bool other_owner = made.st_uid != existing->st_uid || made.st_gid != existing->st_gid;
    if (other_owner && ::fchown(fd.get(), existing->st_uid, existing->st_gid) != 0)
      return discard(Outcome::UseInPlace);
    if (::fchmod(fd.get(), existing->st_mode & 07777) != 0) return discard(Outcome::UseInPlace);
  }
  error = write_all(fd.get(), bytes);
  if (!error && ::fsync(fd.get()) != 0) error = errno;
  if (!error) error = fd.close();
  if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error) return discard(Outcome::Failed);

  // Make the rename itself durable; a failure here loses nothing.
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return Outcome::Replaced;
}

}  // namespace

bool holds_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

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

}  // namespace tavro::platform

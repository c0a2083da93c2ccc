#include "platform/side_files.h"

#include "platform/save_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace tavro::platform {
namespace {

constexpr int kAttempts = 8;
constexpr size_t kHexDigits = 16;

// The folder part of a path with its '/' ("" for a bare name), and the name.
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}
std::string name_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string new_side_path(const std::string& target) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char suffix[kHexDigits + 3];
  std::snprintf(suffix, sizeof suffix, ".%016llx~", static_cast<unsigned long long>(random()));
  return folder_of(target) + "." + name_of(target) + suffix;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

bool is_side_file_of(std::string_view entry, std::string_view name) {
  if (entry.size() != name.size() + kHexDigits + 3) return false;
  if (!entry.starts_with('.') || entry.substr(1, name.size()) != name) return false;
  const std::string_view tail = entry.substr(1 + name.size());
  if (tail.front() != '.' || tail.back() != '~') return false;
  for (const char c : tail.substr(1, kHexDigits))
    if (!is_lower_hex(c)) return false;
  return true;
}

bool is_side_file(std::string_view entry) {
  if (entry.size() < kHexDigits + 4) return false;
  return is_side_file_of(entry, entry.substr(1, entry.size() - kHexDigits - 3));
}

int create_side_file(const std::string& target, mode_t mode, std::string& path) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    path = new_side_path(target);
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -errno;
    }
    // Between the open and the lock another save may have taken the new file
    // for an abandoned one and removed it: then the name no longer leads to
    // it, and another is made.
    struct stat made, named;
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &made) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && same_file(made, named))
      return fd;
    ::close(fd);
  }
  path.clear();
  return -EEXIST;
}

int name_side_file(int fd, const std::string& target, std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    path = new_side_path(target);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno == EEXIST) continue;
    // Without /proc, only a privileged process may link a descriptor itself.
    if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) continue;
    path.clear();
    return errno;
  }
  path.clear();
  return EEXIST;
}

void remove_abandoned_side_files(const std::string& target) {
  const std::string folder = folder_of(target);
  const std::string name = name_of(target);
  struct stat file;
  const bool exists = ::stat(target.c_str(), &file) == 0;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  const int dir_fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!is_side_file_of(entry->d_name, name)) continue;
    const int fd =
        ::openat(dir_fd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat opened, named;
    // Locked by nobody, so no save is using it; not the journal of an
    // overwrite still to be finished; and still the file behind that name
    // when it is removed.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && !(exists && is_complete_journal_of(fd, file)) &&
        ::fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(opened, named))
      ::unlinkat(dir_fd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

}  // namespace tavro::platform

#include "platform/save_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/file_io.h"
#include "platform/side_files.h"

namespace tavro::platform {
namespace {

// The header: magic, then little-endian 64-bit length, device, inode, start
// time (for choosing the latest of several journals) and the file's length
// before the overwrite, then a 16-byte hash of the first 56 header bytes and
// the content.
constexpr char kMagic[16] = {'t', 'a', 'v', 'r', 'o', ' ', 'j', 'o',
                             'u', 'r', 'n', 'a', 'l', ' ', '1', '\n'};
constexpr size_t kHashed = 56;
constexpr size_t kHashBytes = 16;
constexpr size_t kHeader = kHashed + kHashBytes;

void put_u64(unsigned char* at, uint64_t value) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}
uint64_t get_u64(const unsigned char* at) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

void hash_of(const unsigned char* header, std::string_view content, unsigned char* out) {
  // Picks the fastest code for this processor; the hash is the same without.
  [[maybe_unused]] const int ready = ::sodium_init();
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, kHashBytes);
  crypto_generichash_update(&state, header, kHashed);
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(content.data()),
                            content.size());
  crypto_generichash_final(&state, out, kHashBytes);
}

bool read_all(int fd, void* data, size_t size, off_t offset) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::pread(fd, p, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    offset += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void flush_folder(const std::string& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

struct Content {
  std::string bytes;
  uint64_t started = 0;
  uint64_t old_size = 0;
};

// Whether the file's bytes are what the overwrite of this journal leaves
// when a kill cuts it short: the new bytes are written from the start over
// the old ones, and only then is the file cut to the new length. So the file
// still has its old length, or is longer and all of it is the start of the
// new bytes. Anything else was written since (by another program, or by a
// save through a link in another folder), and the journal must not undo it.
bool cut_short_by(std::string_view file, const Content& journal) {
  if (file.size() == journal.old_size) return true;
  return file.size() > journal.old_size && journal.bytes.starts_with(file);
}

// The content of the open side file when it is a complete journal of the
// file `file`.
std::optional<Content> complete_journal(int fd, const struct stat& file) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const auto size = static_cast<uint64_t>(st.st_size);
  unsigned char header[kHeader];
  if (size < kHeader || !read_all(fd, header, kHeader, 0)) return std::nullopt;
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0 || get_u64(header + 16) != size - kHeader ||
      get_u64(header + 24) != static_cast<uint64_t>(file.st_dev) ||
      get_u64(header + 32) != static_cast<uint64_t>(file.st_ino))
    return std::nullopt;
  Content content;
  content.started = get_u64(header + 40);
  content.old_size = get_u64(header + 48);
  content.bytes.resize(size - kHeader);
  if (!read_all(fd, content.bytes.data(), content.bytes.size(), kHeader)) return std::nullopt;
  unsigned char hash[kHashBytes];
  hash_of(header, content.bytes, hash);
  if (std::memcmp(hash, header + kHashed, kHashBytes) != 0) return std::nullopt;
  return content;
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// Gives the file exactly these bytes, in place, and flushes them.
bool overwrite(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  bool done = write_all(fd, bytes, 0) == 0 &&
              ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
  if (::close(fd) != 0) done = false;
  return done;
}

}  // namespace

std::expected<JournalFile, int> write_journal(const std::string& target, const struct stat& file,
                                              std::string_view bytes) {
  JournalFile journal;
  const int fd = create_side_file(target, 0600, journal.path);
  if (fd < 0) return JournalFile{};
  journal.fd = fd;
  unsigned char header[kHeader] = {};
  std::memcpy(header, kMagic, sizeof kMagic);
  put_u64(header + 16, bytes.size());
  put_u64(header + 24, static_cast<uint64_t>(file.st_dev));
  put_u64(header + 32, static_cast<uint64_t>(file.st_ino));
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  put_u64(header + 40,
          static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec));
  put_u64(header + 48, static_cast<uint64_t>(file.st_size));
  hash_of(header, bytes, header + kHashed);
  int error = write_all(fd, {reinterpret_cast<const char*>(header), kHeader}, 0);
  if (!error) error = write_all(fd, bytes, kHeader);
  if (!error && ::fsync(fd) != 0) error = errno;
  if (error) {
    ::unlink(journal.path.c_str());
    ::close(fd);
    return std::unexpected(error);
  }
  flush_folder(folder_of(journal.path));
  return journal;
}

bool is_complete_journal_of(int fd, const struct stat& file) {
  return complete_journal(fd, file).has_value();
}

bool finish_interrupted_overwrite(std::string_view path_view) {
  if (holds_nul(path_view)) return false;
  char* resolved = ::realpath(std::string(path_view).c_str(), nullptr);
  if (!resolved) return false;
  const std::string real(resolved);
  std::free(resolved);
  struct stat file;
  if (::stat(real.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return false;
  const std::string folder = folder_of(real);

  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  struct Found {
    int fd;
    std::string name;
    Content content;
  };
  std::vector<Found> found;
  while (const dirent* entry = ::readdir(dir)) {
    // Any name: the journal names its file by inode, and a save through
    // another hard link in this folder put it beside that name.
    if (!is_side_file(entry->d_name)) continue;
    const int fd = ::openat(::dirfd(dir), entry->d_name,
                            O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    // A journal that a save still holds is that save's own business.
    auto content = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? complete_journal(fd, file) : std::nullopt;
    if (!content) {
      ::close(fd);
      continue;
    }
    found.push_back({fd, entry->d_name, std::move(*content)});
  }

  bool rewritten = false;
  bool settled = true;
  if (!found.empty()) {
    // Of several (earlier tries to finish failed), the latest overwrite wins.
    const auto latest = std::max_element(
        found.begin(), found.end(),
        [](const auto& a, const auto& b) { return a.content.started < b.content.started; });
    // A file that holds the journal's text already, or was written since the
    // kill, needs nothing: the journals are done with.
    const auto current = read_regular_file(real);
    if (!current) {
      settled = false;
    } else if (*current != latest->content.bytes && cut_short_by(*current, latest->content)) {
      settled = overwrite(real, latest->content.bytes);
      rewritten = settled;
    }
  }
  for (const auto& journal : found) {
    struct stat opened, named;
    if (settled && ::fstat(journal.fd, &opened) == 0 &&
        ::fstatat(::dirfd(dir), journal.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
      ::unlinkat(::dirfd(dir), journal.name.c_str(), 0);
    ::close(journal.fd);
  }
  if (settled && !found.empty()) flush_folder(folder);
  ::closedir(dir);
  return rewritten;
}

}  // namespace tavro::platform

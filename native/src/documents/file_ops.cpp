/*
 * Creates, renames and reveals project items through POSIX calls, with a command wrapper around
 * each operation. A command reads its path arguments, rejects on the first one it can't read, and
 * otherwise turns the outcome into a null answer or an error text. Creating and renaming check the
 * new name before touching the disk. Revealing reports through a callback, because its outcome may
 * come after the call has returned.
 */
#include "documents/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "documents/names.h"
#include "platform/file_io.h"
#include "platform/file_manager.h"
#include "platform/os_error.h"
#include "shell/args.h"

namespace tavro::documents {

namespace {

std::string already_exists(std::string_view path) { return name_of_path(path) + " already exists"; }

// EEXIST names the item, as in "a.md already exists" for /n/a.md; other errors keep the system's
// text. Pass errno on at once, before another call can change it.
std::string failure_text(std::string_view path, int error) {
  return error == EEXIST ? already_exists(path) : platform::os_error_text(error);
}

// Both paths reach one directory entry: the same item under another spelling
// of its path. Links are not followed, so a link and its target are two
// items; two hard links of one file are two entries. A folder, or a file
// with one link, has one entry however its path is spelled (a
// case-insensitive folder spells it several ways).
bool same_entry(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  // A target that doesn't exist ends here with false, so an ordinary rename takes the no-replace
  // road.
  if (::lstat(a.c_str(), &sa) != 0 || ::lstat(b.c_str(), &sb) != 0) return false;
  // Inode numbers are unique only within one device, so both must match.
  if (sa.st_dev != sb.st_dev || sa.st_ino != sb.st_ino) return false;
  // A folder's link count may exceed one because of its subfolders, so folders are told by type,
  // not by count.
  if (sa.st_nlink == 1 || S_ISDIR(sa.st_mode)) return true;
  // Rebuilds the path without its last component: "/n/x/a.md" gives "/n/x", and a bare "a.md"
  // gives ".".
  const auto folder_of = [](const std::string& path) {
    auto parts = path_components(path);
    if (!parts.empty()) parts.pop_back();
    std::string folder;
    for (const auto part : parts) {
      // The root component already is a slash; adding another would turn "/n" into "//n".
      if (!folder.empty() && folder.back() != '/') folder.push_back('/');
      folder.append(part);
    }
    return folder.empty() ? std::string(".") : folder;
  };
  struct stat fa, fb;
  // stat follows links here, unlike the lstat above: a folder reached through a link is still the
  // same folder.
  if (::stat(folder_of(a).c_str(), &fa) != 0 || ::stat(folder_of(b).c_str(), &fb) != 0)
    return false;
  // Names are compared byte for byte. back() has an element to return, since lstat fails on an
  // empty path and any other path has at least one component.
  return fa.st_dev == fb.st_dev && fa.st_ino == fb.st_ino &&
         path_components(a).back() == path_components(b).back();
}

// Returns 0 or the errno of the call that decided the outcome.
int rename_without_replacing(const std::string& from, const std::string& to) {
  // The kernel tests for an existing target and renames in one step, so nothing can slip in
  // between.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // A file system without the no-replace flag: the check before has to do.
  if (errno == EINVAL || errno == ENOSYS)
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  return errno;
}

// Expects an absolute path: "/n/sub/" gives "/n", while "/a.md" and "/" both give "/".
std::string parent_folder(const std::string& absolute) {
  std::string path = absolute;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// Only joins the working folder and the path; "." and ".." stay as they are. If the working folder
// can't be read, the path comes back unchanged.
std::string make_absolute(std::string_view path) {
  if (path.starts_with('/')) return std::string(path);
  std::vector<char> buffer(4096);
  // ERANGE means the buffer is too small, so it doubles (4096, 8192, ...) until the folder fits.
  while (!::getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return std::string(path);
    buffer.resize(buffer.size() * 2);
  }
  std::string absolute = buffer.data();
  // With "/" as working folder, "a.md" becomes "/a.md", not "//a.md".
  if (absolute != "/") absolute.push_back('/');
  absolute.append(path);
  return absolute;
}

void answer_null(const shell::Responder& responder, const std::expected<void, std::string>& done) {
  if (!done) return responder.reject(done.error());
  responder.resolve(nullptr);
}

}  // namespace

std::expected<void, std::string> create_file(std::string_view path) {
  if (auto valid = validate_name(name_of_path(path)); !valid) return valid;
  // c_str() ends at the first NUL, so a path with one inside would reach the system cut short and
  // name another item.
  if (platform::holds_nul(path)) return std::unexpected(platform::os_error_text(EINVAL));
  const std::string p(path);
  // O_EXCL makes the existence test part of the creation and doesn't follow a link at the path.
  // The umask narrows the 0666 mode.
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return std::unexpected(failure_text(path, errno));
  ::close(fd);
  return {};
}

std::expected<void, std::string> create_dir(std::string_view path) {
  if (auto valid = validate_name(name_of_path(path)); !valid) return valid;
  if (platform::holds_nul(path)) return std::unexpected(platform::os_error_text(EINVAL));
  const std::string p(path);
  if (::mkdir(p.c_str(), 0777) != 0) return std::unexpected(failure_text(path, errno));
  return {};
}

std::expected<void, std::string> rename_path(std::string_view from_view, std::string_view to_view,
                                             const std::function<void()>& between) {
  // Only the new name is checked, so an item whose present name would be refused can still be
  // renamed.
  if (auto valid = validate_name(name_of_path(to_view)); !valid) return valid;
  const auto from_parts = path_components(from_view);
  const auto to_parts = path_components(to_view);
  // Equal components succeed without a look at the disk: "/n/a.md" to "/n/a.md/" is no change.
  if (from_parts == to_parts) return {};
  // Whole components are compared, so /n/sub to /n/sub/x is refused, but /n/sub to /n/subway is
  // not.
  if (to_parts.size() > from_parts.size() &&
      std::equal(from_parts.begin(), from_parts.end(), to_parts.begin()))
    return std::unexpected(std::string("Can't move a folder into itself"));
  if (platform::holds_nul(from_view) || platform::holds_nul(to_view))
    return std::unexpected(platform::os_error_text(EINVAL));

  const std::string from(from_view), to(to_view);
  // Decided before the existence check, which would otherwise refuse an item because it finds that
  // item itself.
  const bool same = same_entry(from, to);
  struct stat st;
  // lstat also finds a dangling link, which stat would report as missing.
  if (!same && ::lstat(to.c_str(), &st) == 0) return std::unexpected(already_exists(to));
  if (between) between();
  // The same item under another spelling is renamed onto itself; anything
  // else must not replace what it finds.
  const int error = same ? (::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno)
                         : rename_without_replacing(from, to);
  if (error) return std::unexpected(failure_text(to, error));
  return {};
}

void reveal_in_file_manager(std::string_view path, const platform::Launcher& launcher,
                            std::function<void(std::expected<void, std::string>)> answer) {
  // A file URI needs a full path, and the fallback needs a parent folder to open.
  const std::string absolute = make_absolute(path);
  // Without a file-manager service, the folder is opened by its handler.
  auto fallback = [start = launcher.start, folder = platform::file_uri(parent_folder(absolute)),
                   answer = std::move(answer)](bool shown) {
    if (shown) return answer({});
    if (!start) return answer(std::unexpected(platform::os_error_text(ENOENT)));
    answer(start({"xdg-open", folder}));
  };
  // Here the answer runs before this function returns.
  if (!launcher.show_items) return fallback(false);
  launcher.show_items({platform::file_uri(absolute)}, std::move(fallback));
}

void create_file_command(shell::AppHandle&, shell::Request& request) {
  const auto path = shell::read_path_arg(request.args, request.command, "path");
  if (!path) return request.responder.reject(path.error());
  answer_null(request.responder, create_file(*path));
}

void create_dir_command(shell::AppHandle&, shell::Request& request) {
  const auto path = shell::read_path_arg(request.args, request.command, "path");
  if (!path) return request.responder.reject(path.error());
  answer_null(request.responder, create_dir(*path));
}

void rename_path_command(shell::AppHandle&, shell::Request& request) {
  const auto from = shell::read_path_arg(request.args, request.command, "from");
  if (!from) return request.responder.reject(from.error());
  const auto to = shell::read_path_arg(request.args, request.command, "to");
  if (!to) return request.responder.reject(to.error());
  answer_null(request.responder, rename_path(*from, *to));
}

void reveal_in_finder_command(shell::AppHandle&, shell::Request& request) {
  const auto path = shell::read_path_arg(request.args, request.command, "path");
  if (!path) return request.responder.reject(path.error());
  // The callback holds its own copy of the responder, because it may run after this command has
  // returned.
  reveal_in_file_manager(*path, platform::launcher(),
                         [responder = request.responder](std::expected<void, std::string> done) {
                           answer_null(responder, done);
                         });
}

}  // namespace tavro::documents

/*
 * Decides through a lock file and a Unix socket whether this process becomes the running copy or
 * passes its arguments to the one that is. claim_instance tries the lock without waiting: winning
 * it leads to binding the socket, losing it to hand_over, which connects, sends the encoded
 * message and waits for a one-byte answer. The other end is built for accept_peer, read_available
 * until Complete, decode_hand_over and acknowledge, in that order. What a won claim opened stays
 * in one process-wide record until release_instance clears it.
 */
#include "platform/instance_socket.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/os_error.h"

namespace tavro::platform {
namespace fs = std::filesystem;
namespace {

// decode_hand_over compares this whole, so a change to the message layout needs a new text here to
// keep two differing copies from misreading each other.
constexpr std::string_view kMagic = "tavro-hand-over-1";

// What the running copy holds until it ends or starts itself again.
struct Held {
  // -1 and an empty path mean nothing is held; release_instance tests for them before it acts.
  int lock = -1;
  int listener = -1;
  // Closing the listener leaves the socket's file behind, so the path is kept for unlinking it.
  std::string socket_path;
};
Held& held() {
  static Held state;
  return state;
}

// The path must fit with its closing NUL: where sun_path has 108 bytes, 107 characters pass and
// 108 answer nullopt.
std::optional<sockaddr_un> socket_address(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// The kernel supplies the peer's user id, not the peer itself. A failed query counts as another
// user.
bool peer_is_this_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// Splits the time into whole seconds and a rest: 1500 ms becomes {1, 500000}. Patience must be
// above zero, since a zero timeval means no limit.
void set_timeout(int fd, int option, std::chrono::milliseconds patience) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(patience).count();
  timeval tv{static_cast<time_t>(micros / 1000000), static_cast<suseconds_t>(micros % 1000000)};
  ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

Claim independent(std::string reason) {
  return Claim{Claim::Kind::Independent, -1, std::move(reason)};
}

// The lock is held: hand the message to whoever listens.
Claim hand_over(const fs::path& socket_path, const HandOver& message,
                std::chrono::milliseconds patience) {
  const auto address = socket_address(socket_path);
  if (!address) return independent("the socket's path is too long");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return independent(last_os_error_text());
  set_timeout(fd, SO_SNDTIMEO, patience);
  set_timeout(fd, SO_RCVTIMEO, patience);
  // Callers build the reason before this closes the socket, so last_os_error_text still sees the
  // errno of the call that failed.
  auto fail = [fd](std::string reason) {
    ::close(fd);
    return independent(std::move(reason));
  };
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0)
    return fail("nobody listens: " + last_os_error_text());
  if (!peer_is_this_user(fd)) return fail("the listener runs as another user");
  const std::string bytes = encode_hand_over(message);
  for (size_t sent = 0; sent < bytes.size();) {
    // MSG_NOSIGNAL turns a vanished listener into an error here; otherwise SIGPIPE could end this
    // process.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // A message cut short is invalid at the other end, so it is never used.
    if (n <= 0) return fail("the hand-over could not be sent: " + last_os_error_text());
    sent += static_cast<size_t>(n);
  }
  ::shutdown(fd, SHUT_WR);
  // The shutdown above ends only the sending side: the reader gets its end of message, and the
  // answer can still come back.
  char answer = 0;
  ssize_t n;
  do {
    n = ::recv(fd, &answer, 1, 0);
  } while (n < 0 && errno == EINTR);
  const bool timed_out = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  ::close(fd);
  // On a timeout the whole message is already queued at the listener, so running alone as well
  // could handle it twice. A closed connection gives n == 0 and falls through to the refusal.
  if ((n == 1 && answer == '1') || timed_out) return Claim{Claim::Kind::HandedOver, -1, {}};
  return independent("the running copy refused the hand-over");
}

}  // namespace

// For the arguments {"a", "b"}, no token and the folder "/h" the fields are the magic, "2", "",
// "/h", "a" and "b".
std::string encode_hand_over(const HandOver& message) {
  std::string out;
  auto field = [&out](std::string_view text) {
    out.append(text);
    out.push_back('\0');
  };
  field(kMagic);
  field(std::to_string(message.args.size()));
  field(message.activation_token);
  field(message.cwd);
  for (const auto& arg : message.args) field(arg);
  return out;
}

std::optional<HandOver> decode_hand_over(std::string_view bytes) {
  std::vector<std::string_view> fields;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\0');
    // Bytes left without a closing NUL mean the message was cut inside a field.
    if (end == std::string_view::npos) return std::nullopt;
    fields.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
  }
  // The size check also keeps the subtraction of 4 below from wrapping around.
  if (fields.size() < 4 || fields[0] != kMagic) return std::nullopt;
  size_t count = 0;
  const auto [end, error] =
      std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), count);
  // The number must fill its field, so "2x" and an empty field are refused. Six fields must
  // announce 6 - 4 = 2 arguments.
  if (error != std::errc() || end != fields[1].data() + fields[1].size() ||
      count != fields.size() - 4)
    return std::nullopt;
  // The struct starts with the folder and ends with the token, while the message carries the token
  // first; hence fields 3 and 2 in this order.
  HandOver message{std::string(fields[3]), {}, std::string(fields[2])};
  for (size_t i = 4; i < fields.size(); ++i) message.args.emplace_back(fields[i]);
  return message;
}

std::expected<void, std::string> private_dir(const fs::path& dir) {
  // An existing entry is no failure yet: the checks below judge it like a new one. A missing
  // parent folder is not made and ends here.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(dir.string() + ": " + last_os_error_text());
  struct stat st {};
  // lstat describes a link itself, where stat would follow it and hide it from the next check.
  if (::lstat(dir.c_str(), &st) != 0)
    return std::unexpected(dir.string() + ": " + last_os_error_text());
  if (S_ISLNK(st.st_mode)) return std::unexpected(dir.string() + " is a link");
  if (!S_ISDIR(st.st_mode)) return std::unexpected(dir.string() + " is not a folder");
  if (st.st_uid != ::geteuid()) return std::unexpected(dir.string() + " belongs to another user");
  // Any group or other bit is enough to refuse: 0750 & 077 leaves 050.
  if ((st.st_mode & 077) != 0) return std::unexpected(dir.string() + " is open to other users");
  return {};
}

std::expected<fs::path, std::string> instance_dir(std::string_view identifier) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // /tmp is shared by all users, so the user id goes into the name there: "app" for user 1000
  // gives /tmp/app-1000.
  fs::path dir = runtime && runtime[0] == '/'
                     ? fs::path(runtime) / identifier
                     : fs::path("/tmp") / (std::string(identifier) + "-" +
                                           std::to_string(static_cast<unsigned>(::geteuid())));
  auto ok = private_dir(dir);
  if (!ok) return std::unexpected(ok.error());
  return dir;
}

Claim claim_instance(const fs::path& dir, const HandOver& message,
                     std::chrono::milliseconds patience) {
  if (auto ok = private_dir(dir); !ok) return independent(ok.error());
  const fs::path lock_path = dir / "lock";
  const fs::path socket_path = dir / "socket";
  // O_CLOEXEC matters for the lock itself: a started program that inherited the descriptor would
  // keep the lock alive after this copy ended.
  const int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return independent(lock_path.string() + ": " + last_os_error_text());
  struct stat st {};
  // Checks the opened descriptor rather than the path, so the answer is about the very file that
  // gets locked.
  if (::fstat(lock, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(lock);
    return independent(lock_path.string() + " is not this user's file");
  }
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    // Saved first because close may change errno. Only EWOULDBLOCK means that another copy holds
    // the lock.
    const int error = errno;
    ::close(lock);
    if (error != EWOULDBLOCK) return independent(lock_path.string() + ": " + os_error_text(error));
    return hand_over(socket_path, message, patience);
  }
  // The lock is ours: a socket left by a copy that died is replaced.
  const auto address = socket_address(socket_path);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // Closing the lock's descriptor also gives up the lock, so a failed claim does not bar later
  // copies.
  auto fail = [&](std::string reason) {
    if (listener >= 0) ::close(listener);
    ::close(lock);
    return independent(std::move(reason));
  };
  if (!address) return fail("the socket's path is too long");
  if (listener < 0) return fail(last_os_error_text());
  // bind fails on an existing file, even one nobody listens on. Removing it is right only while
  // holding the lock, which rules out a live owner.
  if (::unlink(socket_path.c_str()) != 0 && errno != ENOENT)
    return fail(socket_path.string() + ": " + last_os_error_text());
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
      ::listen(listener, 16) != 0)
    return fail(socket_path.string() + ": " + last_os_error_text());
  // The record takes over both descriptors; the listener in the returned Claim is the same one, so
  // release_instance closes it for the caller too.
  held() = Held{lock, listener, socket_path.native()};
  return Claim{Claim::Kind::Primary, listener, {}};
}

void release_instance() {
  Held& state = held();
  // The socket goes first, so nobody connects to a copy that is leaving.
  if (!state.socket_path.empty()) ::unlink(state.socket_path.c_str());
  if (state.listener >= 0) ::close(state.listener);
  // The lock goes last: if it were free before the unlink, a new copy could bind its socket and
  // have it removed by this one.
  if (state.lock >= 0) ::close(state.lock);
  state = Held{};
}

std::expected<std::optional<int>, int> accept_peer(int listener) {
  for (;;) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // ECONNABORTED means that one waiting peer gave up, so the next one is tried.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return std::nullopt;
      return std::unexpected(errno);
    }
    if (peer_is_this_user(fd)) return fd;
    ::close(fd);
  }
}

Inbox read_available(int connection, std::string& buffer) {
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(connection, chunk, sizeof chunk);
    if (n > 0) {
      buffer.append(chunk, static_cast<size_t>(n));
      // Checked after each chunk, so the buffer passes the cap by at most one chunk before the
      // message is refused.
      if (buffer.size() > kMaxHandOver) return Inbox::Refused;
      continue;
    }
    // Only says that the peer stopped sending; whether the message is whole is for
    // decode_hand_over to tell.
    if (n == 0) return Inbox::Complete;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? Inbox::More : Inbox::Refused;
  }
}

void acknowledge(int connection) {
  const char yes = '1';
  // The result is dropped on purpose: a peer that has left needs no answer, and the flags keep it
  // from blocking or signalling the running copy.
  [[maybe_unused]] const ssize_t n = ::send(connection, &yes, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace tavro::platform

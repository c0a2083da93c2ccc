#pragma once
// One running copy per user: the first copy holds a lock file and listens on
// a Unix socket in a private folder; a later copy that reaches the listener
// hands over its working directory and arguments and ends. A copy that finds
// the lock held but nobody listening (the other copy is starting or ending)
// runs on its own.
//
// The folder is made 0700 and refused when it is a link, not a folder, not
// this user's or open to others; each side checks the other's user id on
// the socket; a hand-over is capped in size; nothing here runs a shell.
#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::platform {

// What a second copy hands to the running one.
struct HandOver {
  std::string cwd;                // empty when it could not be read
  std::vector<std::string> args;  // program name first, bytes as given
  std::string activation_token;   // the desktop's, or empty
};

// More than any command line the system accepts by default (2 MiB).
inline constexpr size_t kMaxHandOver = 4u << 20;

// The message on the socket: a header naming the number of arguments, the
// token, the working directory and the arguments, each ended by a NUL byte
// (none of them can hold one). The count makes a cut-off message invalid.
std::string encode_hand_over(const HandOver& message);
std::optional<HandOver> decode_hand_over(std::string_view bytes);

// The private folder of the lock and the socket: $XDG_RUNTIME_DIR/<id>, or
// /tmp/<id>-<uid> when that variable is unset or not absolute. Made when
// missing; refused unless it is a real folder of this user closed to others.
std::expected<std::filesystem::path, std::string> instance_dir(std::string_view identifier);

// Checks an existing folder as above (made 0700 first when missing).
std::expected<void, std::string> private_dir(const std::filesystem::path& dir);

struct Claim {
  enum class Kind {
    Primary,      // this copy holds the lock and listens; `listener` is set
    HandedOver,   // the running copy took the message: this copy should end
    Independent,  // the lock is held but nobody took the message: run alone
  } kind;
  int listener = -1;   // non-blocking listening socket of the primary
  std::string reason;  // why this copy runs alone
};

// Takes the lock in `dir` or hands `message` to its holder, waiting at most
// `patience` for the holder to confirm. A holder that does not confirm in
// time has the message queued and counts as having taken it; one that
// closes the connection without confirming refused it. A process claims
// once (or again after release_instance).
Claim claim_instance(const std::filesystem::path& dir, const HandOver& message,
                     std::chrono::milliseconds patience);

// Gives up the lock and the socket this process holds (before it starts
// itself again, so the new copy becomes the running one). Safe to call when
// nothing is held, and more than once.
void release_instance();

// The running copy's side of one connection.
// A connection waiting on the listener whose peer runs as this user, made
// non-blocking; none when nothing waits. Other users' peers are closed.
// Fails with the errno that stopped it (EMFILE when the process is out of
// files, ENFILE, ENOBUFS, ENOMEM…): the connection stays queued, and the
// caller should pause before it tries again rather than spin on it.
std::expected<std::optional<int>, int> accept_peer(int listener);

enum class Inbox { More, Complete, Refused };
// Reads what has arrived without blocking: More while the peer still sends,
// Complete at its end of the message, Refused on an error or once the
// message grows past kMaxHandOver.
Inbox read_available(int connection, std::string& buffer);

// Confirms a taken message to the second copy.
void acknowledge(int connection);

}  // namespace tavro::platform

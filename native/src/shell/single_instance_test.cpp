// The single-instance service on real sockets in a private temporary
// folder: the running copy in this process, second copies in children.
#include "shell/single_instance.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/instance_socket.h"
#include "platform/process.h"
#include "support/fake_app.h"
#include "support/temp_dir.h"

namespace tavro::shell {
namespace {

namespace fs = std::filesystem;
using tavro::testing::FakeApp;
using tavro::testing::TempDir;

struct Received {
  std::vector<std::string> args;
  std::string cwd;
};

struct Child {
  std::string lines;
  int status = -1;
  size_t dispatched = 0;  // sources the main loop ran meanwhile
};

// Turns of the main loop that may run without a pause in between: a source
// that stays ready (a listener that fails to accept and is watched again)
// would turn it forever.
constexpr size_t kBusyTurns = 100000;

// Runs `body` in a child while this process's main loop keeps turning, as
// the running copy's would; the child's exit status and its lines.
// `each_turn` runs after every turn.
Child while_running(const std::function<void(int fd)>& body,
                    const std::function<void()>& each_turn = {}) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::alarm(30);
    body(fds[1]);
    _exit(99);
  }
  ::close(fds[1]);
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  Child child;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    for (size_t turn = 0; turn < kBusyTurns && g_main_context_iteration(nullptr, FALSE); ++turn)
      ++child.dispatched;
    if (each_turn) each_turn();
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) child.lines.append(buffer, n);
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      child.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Whatever was posted last still runs.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  ::close(fds[0]);
  return child;
}

void say(int fd, const std::string& line) {
  const std::string text = line + "\n";
  [[maybe_unused]] auto n = ::write(fd, text.data(), text.size());
}

// A second copy of the program: its own service, started with these
// arguments in this folder. Ends with 0 when it handed over; says
// "independent" and ends with 3 when it runs on its own.
std::function<void(int)> second_copy(fs::path dir, std::vector<std::string> args,
                                     fs::path cwd = "/", std::string token = "") {
  return [=](int fd) {
    if (::chdir(cwd.c_str()) != 0) _exit(98);
    if (token.empty())
      ::unsetenv("XDG_ACTIVATION_TOKEN");
    else
      ::setenv("XDG_ACTIVATION_TOKEN", token.c_str(), 1);
    ::unsetenv("DESKTOP_STARTUP_ID");
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    platform::set_process_arguments(static_cast<int>(argv.size()), argv.data());
    FakeApp app;
    auto service = single_instance_service([](AppHandle&, const auto&, const auto&) {}, dir);
    if (!service->init(app)) _exit(97);
    say(fd, "independent");
    _exit(3);
  };
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override { dir = temp.path() / "org.tavro.tavro"; }

  // Makes this process the running copy.
  void start_running_copy(SocketLimits limits = {}) {
    service = single_instance_service(
        [this](AppHandle&, const std::vector<std::string>& args, const std::string& cwd) {
          received.push_back({args, cwd});
        },
        dir, limits);
    ASSERT_TRUE(service->init(app).has_value());
  }
  void TearDown() override { service.reset(); }

  TempDir temp;
  fs::path dir;
  FakeApp app;
  std::unique_ptr<Service> service;
  std::vector<Received> received;
};

TEST_F(SingleInstanceTest, ASecondCopyHandsOverItsArgumentsByteExactAndEndsWithZero) {
  start_running_copy();
  struct stat st {};
  ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::is_socket(dir / "socket"));

  fs::create_directory(temp.path() / "w d");
  const std::vector<std::string> args{"tavro",
                                      "a b.md",
                                      "-x",
                                      "",
                                      "\xff\xfe raw",
                                      "d\xc3\xad"
                                      "a.md"};
  const auto first = while_running(second_copy(dir, args, temp.path() / "w d", "tok-1"));
  EXPECT_EQ(first.status, 0) << first.lines;
  EXPECT_EQ(first.lines, "");
  const auto second = while_running(second_copy(dir, {"tavro", "c.md"}));
  EXPECT_EQ(second.status, 0) << second.lines;

  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].args, args);
  EXPECT_EQ(received[0].cwd, (temp.path() / "w d").string());
  EXPECT_EQ(received[1].args, (std::vector<std::string>{"tavro", "c.md"}));
  EXPECT_EQ(received[1].cwd, "/");
  EXPECT_EQ(app.log(), (std::vector<std::string>{"token tok-1", "token "}));
}

TEST_F(SingleInstanceTest, AStaleSocketWithAFreeLockIsReplaced) {
  // What a copy that died leaves behind: the lock file and its socket.
  ASSERT_TRUE(platform::private_dir(dir).has_value());
  testing::put(dir / "lock", "");
  const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, (dir / "socket").c_str());
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(stale);
  ASSERT_TRUE(fs::is_socket(dir / "socket"));

  start_running_copy();
  const auto second = while_running(second_copy(dir, {"tavro", "x.md"}));
  EXPECT_EQ(second.status, 0) << second.lines;
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].args, (std::vector<std::string>{"tavro", "x.md"}));
}

TEST_F(SingleInstanceTest, ABusyLockWithNobodyListeningMeansRunningAlone) {
  // Another copy is starting: it holds the lock, its socket is not there yet
  // (or an old one is left that nobody listens on).
  ASSERT_TRUE(platform::private_dir(dir).has_value());
  const int lock = ::open((dir / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  for (const bool stale_socket : {false, true}) {
    SCOPED_TRACE(stale_socket ? "with a socket nobody listens on" : "without a socket");
    if (stale_socket) {
      const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strcpy(address.sun_path, (dir / "socket").c_str());
      ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      ::close(s);
    }
    const auto second = while_running(second_copy(dir, {"tavro", "x.md"}));
    EXPECT_EQ(second.status, 3);
    EXPECT_EQ(second.lines, "independent\n");
  }
  ::close(lock);
}

TEST_F(SingleInstanceTest, AnOversizedHandOverIsRefusedAndTheSecondCopyRunsAlone) {
  start_running_copy();
  const auto second =
      while_running(second_copy(dir, {"tavro", std::string(platform::kMaxHandOver, 'a'), "x.md"}));
  EXPECT_EQ(second.status, 3);
  EXPECT_EQ(second.lines, "independent\n");
  EXPECT_TRUE(received.empty());
  // The running copy still serves the next one.
  EXPECT_EQ(while_running(second_copy(dir, {"tavro", "y.md"})).status, 0);
  EXPECT_EQ(received.size(), 1u);
}

// The files this process has open.
size_t open_files() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count - 1;  // the listing's own
}

// A child that opens `count` connections to the socket, sends each the
// start of a message and nothing more, and keeps them open while it hands
// over as a second copy with `args`.
std::function<void(int)> idle_connections_then_hand_over(fs::path dir, size_t count,
                                                         std::vector<std::string> args) {
  return [=](int fd) {
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (dir / "socket").c_str());
    size_t connected = 0;
    for (size_t i = 0; i < count; ++i) {
      const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
      if (s < 0) break;
      if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(s);  // the listener's queue is full
        continue;
      }
      [[maybe_unused]] auto sent = ::send(s, "tavro-hand-over-1", 17, MSG_NOSIGNAL);
      ++connected;
    }
    say(fd, connected > 0 ? "connected" : "none connected");
    second_copy(dir, args)(fd);
  };
}

// Thousands of connections that each send part of a message and then wait
// hold no more than the cap of open files in the running copy, each only
// until its deadline; a second copy arriving meanwhile is served.
TEST_F(SingleInstanceTest, IdleConnectionsHoldFewFilesAndTheNextHandOverArrives) {
  const SocketLimits limits{.max_connections = 8,
                            .read_deadline = std::chrono::milliseconds(200),
                            .accept_backoff = std::chrono::milliseconds(50)};
  start_running_copy(limits);
  const size_t before = open_files();
  size_t most = before;
  const auto child = while_running(idle_connections_then_hand_over(dir, 3000, {"tavro", "late.md"}),
                                   [&] { most = std::max(most, open_files()); });
  EXPECT_EQ(child.status, 0) << child.lines;
  EXPECT_EQ(child.lines, "connected\n");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].args, (std::vector<std::string>{"tavro", "late.md"}));
  // The pipe to the child, and at most the cap of connections.
  EXPECT_LE(most, before + 1 + limits.max_connections);
  EXPECT_GT(most, before + 1);  // the flood did reach the running copy
  EXPECT_LT(child.dispatched, kBusyTurns);
  // Every idle connection was closed: the files are back.
  EXPECT_EQ(open_files(), before);
}

// A process out of files cannot accept; the connection waits in the queue
// and the listener, still readable, is left alone for a while instead of
// being tried again on every turn of the main loop.
TEST_F(SingleInstanceTest, OutOfFilesTheSocketRestsInsteadOfSpinning) {
  const SocketLimits limits{.max_connections = 64,
                            .read_deadline = std::chrono::milliseconds(200),
                            .accept_backoff = std::chrono::milliseconds(100)};
  start_running_copy(limits);
  rlimit was{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &was), 0);
  int highest = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
    highest = std::max(highest, std::stoi(entry.path().filename().string()));
  rlimit few = was;
  few.rlim_cur = static_cast<rlim_t>(highest) + 1 + 4;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
  // The free numbers below the limit are taken but for four: room for the
  // pipe to the child and two connections at a time.
  std::vector<int> taken;
  while (open_files() + 4 < few.rlim_cur) taken.push_back(::open("/dev/null", O_RDONLY));
  const auto child = while_running(idle_connections_then_hand_over(dir, 12, {"tavro", "after.md"}));
  for (const int fd : taken) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &was);
  EXPECT_EQ(child.status, 0) << child.lines;
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].args, (std::vector<std::string>{"tavro", "after.md"}));
  // A spinning listener runs on every turn, hundreds of thousands of times.
  EXPECT_LT(child.dispatched, 2000u);
}

TEST_F(SingleInstanceTest, APeerOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a peer as another user";
  start_running_copy();
  // Open the way so that the other user reaches the socket at all: the
  // folder's own check normally keeps them out before this one.
  ::chmod(temp.path().c_str(), 0711);
  ::chmod(dir.c_str(), 0711);
  ::chmod((dir / "socket").c_str(), 0777);
  const auto peer = while_running([&](int fd) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(96);
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (dir / "socket").c_str());
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(95);
    say(fd, "connected");
    const std::string message =
        platform::encode_hand_over({"/", {"tavro", "/etc/x.md"}, "stolen-token"});
    [[maybe_unused]] auto sent = ::send(s, message.data(), message.size(), MSG_NOSIGNAL);
    ::shutdown(s, SHUT_WR);
    char answer = 0;
    say(fd, ::recv(s, &answer, 1, 0) == 1 ? "answered" : "closed");
    _exit(0);
  });
  EXPECT_EQ(peer.status, 0);
  EXPECT_EQ(peer.lines, "connected\nclosed\n");
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(app.log().empty());
}

TEST_F(SingleInstanceTest, AReleasedCopyLeavesTheWayFreeForTheNext) {
  ASSERT_EQ(platform::claim_instance(dir, {}, std::chrono::milliseconds(500)).kind,
            platform::Claim::Kind::Primary);
  ASSERT_TRUE(fs::is_socket(dir / "socket"));
  platform::release_instance();
  EXPECT_FALSE(fs::exists(dir / "socket"));
  const auto next = while_running([&](int fd) {
    const auto claim = platform::claim_instance(dir, {}, std::chrono::milliseconds(500));
    say(fd, claim.kind == platform::Claim::Kind::Primary ? "running copy" : claim.reason);
    _exit(0);
  });
  EXPECT_EQ(next.lines, "running copy\n");
}

TEST(InstanceFolder, IsPrivateToThisUser) {
  TempDir temp;
  const fs::path open_dir = temp.path() / "open";
  fs::create_directory(open_dir);
  ::chmod(open_dir.c_str(), 0755);
  fs::create_directory(temp.path() / "real");
  ::chmod((temp.path() / "real").c_str(), 0700);
  fs::create_directory_symlink(temp.path() / "real", temp.path() / "link");
  testing::put(temp.path() / "file", "");
  const std::pair<fs::path, bool> cases[] = {
      {temp.path() / "made", true},
      {temp.path() / "real", true},
      {open_dir, false},
      {temp.path() / "link", false},
      {temp.path() / "file", false},
      {temp.path() / "no" / "parent", false},
  };
  for (const auto& [dir, usable] : cases) {
    SCOPED_TRACE(dir.string());
    EXPECT_EQ(platform::private_dir(dir).has_value(), usable);
  }
  struct stat st {};
  ASSERT_EQ(::lstat((temp.path() / "made").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  if (::geteuid() == 0) {
    const fs::path theirs = temp.path() / "theirs";
    fs::create_directory(theirs);
    ::chmod(theirs.c_str(), 0700);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(platform::private_dir(theirs).has_value());
  }
}

TEST(InstanceFolder, LivesInTheRuntimeFolderOrAPrivateOneUnderTmp) {
  TempDir runtime;
  const std::string id = "tavro-test-" + std::to_string(::getpid());
  ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  EXPECT_EQ(platform::instance_dir(id), runtime.path() / id);
  ::unsetenv("XDG_RUNTIME_DIR");
  const fs::path fallback = "/tmp/" + id + "-" + std::to_string(::geteuid());
  EXPECT_EQ(platform::instance_dir(id), fallback);
  fs::remove(fallback);
}

TEST(HandOverMessage, ACutOrForeignMessageIsInvalid) {
  const std::string whole = platform::encode_hand_over({"/w", {"tavro", "", "a.md"}, "t"});
  const auto decoded = platform::decode_hand_over(whole);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->args, (std::vector<std::string>{"tavro", "", "a.md"}));
  EXPECT_EQ(decoded->cwd, "/w");
  EXPECT_EQ(decoded->activation_token, "t");
  for (size_t cut = 0; cut < whole.size(); ++cut)
    EXPECT_FALSE(platform::decode_hand_over(whole.substr(0, cut))) << cut;
  using namespace std::string_view_literals;
  EXPECT_FALSE(
      platform::decode_hand_over("other\0"
                                 "1\0\0/\0x\0"sv));
}

}  // namespace
}  // namespace tavro::shell

#include "shell/single_instance.h"

#include <glib-unix.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/instance_socket.h"
#include "platform/os_error.h"
#include "platform/process.h"

namespace tavro::shell {
namespace {

// How long a second copy waits for the running one to confirm its
// hand-over; past it the message stays queued for the running copy.
constexpr std::chrono::milliseconds kPatience{5000};

std::string activation_token() {
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"})
    if (const char* token = std::getenv(name); token && *token) return token;
  return {};
}

std::string working_directory() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return ec ? std::string() : cwd.string();
}

void note(const std::string& line) {
  const std::string text = "single instance: " + line + "\n";
  std::fputs(text.c_str(), stderr);
}

class SingleInstance final : public Service {
 public:
  SingleInstance(SecondInstanceHandler handler, std::filesystem::path dir, SocketLimits limits)
      : handler_(std::move(handler)), dir_(std::move(dir)), limits_(limits) {}

  ~SingleInstance() override {
    for (auto& [fd, connection] : connections_) {
      g_source_remove(connection->source);
      g_source_remove(connection->deadline);
      ::close(fd);
    }
    if (listener_source_) g_source_remove(listener_source_);
    if (backoff_source_) g_source_remove(backoff_source_);
    if (listener_ >= 0) platform::release_instance();
  }

  std::expected<void, std::string> init(AppHandle& app) override {
    app_ = &app;
    std::filesystem::path dir = dir_;
    if (dir.empty()) {
      auto found = platform::instance_dir(app.context().identifier);
      if (!found) {
        note(found.error());
        return {};
      }
      dir = std::move(*found);
    }
    const platform::HandOver message{working_directory(), platform::process_arguments(),
                                     activation_token()};
    const auto claim = platform::claim_instance(dir, message, kPatience);
    switch (claim.kind) {
      case platform::Claim::Kind::HandedOver:
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(0);
      case platform::Claim::Kind::Independent:
        note("running on its own: " + claim.reason);
        return {};
      case platform::Claim::Kind::Primary:
        listener_ = claim.listener;
        watch_listener();
        return {};
    }
    return {};
  }

 private:
  struct Connection {
    SingleInstance* owner;
    int fd;
    guint source = 0;
    guint deadline = 0;
    std::string bytes;
  };

  // Watches the listener again unless it rests after a failure or the
  // connections are at their cap.
  void watch_listener() {
    if (listener_ < 0 || listener_source_ || backoff_source_ ||
        connections_.size() >= limits_.max_connections)
      return;
    listener_source_ = g_unix_fd_add(listener_, G_IO_IN, &SingleInstance::on_listener, this);
  }

  static gboolean on_listener(gint fd, GIOCondition, gpointer data) {
    auto* self = static_cast<SingleInstance*>(data);
    while (self->connections_.size() < self->limits_.max_connections) {
      const auto peer = platform::accept_peer(fd);
      if (!peer) {
        // The waiting connection stays queued and the listener stays
        // readable: watching it now would only fail again at once.
        note("the socket rests: " + platform::os_error_text(peer.error()));
        self->listener_source_ = 0;
        self->backoff_source_ =
            g_timeout_add(static_cast<guint>(self->limits_.accept_backoff.count()),
                          &SingleInstance::on_backoff_over, self);
        return G_SOURCE_REMOVE;
      }
      if (!*peer) return G_SOURCE_CONTINUE;
      self->take(**peer);
    }
    // At the cap, the queue waits unwatched until a connection ends.
    self->listener_source_ = 0;
    return G_SOURCE_REMOVE;
  }

  static gboolean on_backoff_over(gpointer data) {
    auto* self = static_cast<SingleInstance*>(data);
    self->backoff_source_ = 0;
    self->watch_listener();
    return G_SOURCE_REMOVE;
  }

  void take(int fd) {
    auto connection = std::make_unique<Connection>(Connection{this, fd, 0, 0, {}});
    connection->source = g_unix_fd_add(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP),
                                       &SingleInstance::on_readable, connection.get());
    connection->deadline = g_timeout_add(static_cast<guint>(limits_.read_deadline.count()),
                                         &SingleInstance::on_deadline, connection.get());
    connections_.emplace(fd, std::move(connection));
  }

  static gboolean on_readable(gint fd, GIOCondition, gpointer data) {
    auto* connection = static_cast<Connection*>(data);
    const auto state = platform::read_available(fd, connection->bytes);
    if (state == platform::Inbox::More) return G_SOURCE_CONTINUE;
    connection->owner->finish(*connection, state);
    return G_SOURCE_REMOVE;
  }

  // What has arrived by the deadline is read once more (the main loop may
  // have been busy while the message came); a message still open is refused.
  static gboolean on_deadline(gpointer data) {
    auto* connection = static_cast<Connection*>(data);
    const auto state = platform::read_available(connection->fd, connection->bytes);
    connection->owner->finish(
        *connection, state == platform::Inbox::Complete ? state : platform::Inbox::Refused);
    return G_SOURCE_REMOVE;
  }

  // Ends the connection: a complete, valid message is confirmed and handed
  // to the handler; a refused or malformed one is closed unconfirmed, and
  // the second copy then runs on its own rather than losing its paths.
  void finish(Connection& connection, platform::Inbox state) {
    const int fd = connection.fd;
    std::optional<platform::HandOver> message;
    if (state == platform::Inbox::Complete) message = platform::decode_hand_over(connection.bytes);
    if (message) platform::acknowledge(fd);
    // One of the two is the source being dispatched; it ends as it returns.
    g_source_remove(connection.source);
    g_source_remove(connection.deadline);
    ::close(fd);
    connections_.erase(fd);
    watch_listener();
    if (message) {
      app_->set_activation_token(message->activation_token);
      handler_(*app_, message->args, message->cwd);
    }
  }

  SecondInstanceHandler handler_;
  std::filesystem::path dir_;
  const SocketLimits limits_;
  AppHandle* app_ = nullptr;
  int listener_ = -1;
  guint listener_source_ = 0;
  guint backoff_source_ = 0;
  std::map<int, std::unique_ptr<Connection>> connections_;
};

}  // namespace

std::unique_ptr<Service> single_instance_service(SecondInstanceHandler on_second_instance,
                                                 std::filesystem::path dir, SocketLimits limits) {
  return std::make_unique<SingleInstance>(std::move(on_second_instance), std::move(dir), limits);
}

}  // namespace tavro::shell

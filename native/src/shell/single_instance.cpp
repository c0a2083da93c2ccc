#include "shell/single_instance.h"

#include <glib-unix.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/instance_socket.h"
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
  SingleInstance(SecondInstanceHandler handler, std::filesystem::path dir)
      : handler_(std::move(handler)), dir_(std::move(dir)) {}

  ~SingleInstance() override {
    for (auto& [fd, connection] : connections_) {
      g_source_remove(connection->source);
      ::close(fd);
    }
    if (listener_source_) g_source_remove(listener_source_);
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
        listener_source_ = g_unix_fd_add(listener_, G_IO_IN, &SingleInstance::on_listener, this);
        return {};
    }
    return {};
  }

 private:
  struct Connection {
    SingleInstance* owner;
    int fd;
    guint source = 0;
    std::string bytes;
  };

  static gboolean on_listener(gint fd, GIOCondition, gpointer data) {
    auto* self = static_cast<SingleInstance*>(data);
    while (const auto peer = platform::accept_peer(fd)) {
      auto connection = std::make_unique<Connection>(Connection{self, *peer, 0, {}});
      connection->source = g_unix_fd_add(*peer, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP),
                                         &SingleInstance::on_readable, connection.get());
      self->connections_.emplace(*peer, std::move(connection));
    }
    return G_SOURCE_CONTINUE;
  }

  static gboolean on_readable(gint fd, GIOCondition, gpointer data) {
    auto* connection = static_cast<Connection*>(data);
    SingleInstance* self = connection->owner;
    const auto state = platform::read_available(fd, connection->bytes);
    if (state == platform::Inbox::More) return G_SOURCE_CONTINUE;
    std::optional<platform::HandOver> message;
    if (state == platform::Inbox::Complete) message = platform::decode_hand_over(connection->bytes);
    // A refused or malformed hand-over is closed unconfirmed: the second copy
    // then runs on its own rather than losing its paths.
    if (message) platform::acknowledge(fd);
    ::close(fd);
    self->connections_.erase(fd);  // the source ends as this returns
    if (message) {
      self->app_->set_activation_token(message->activation_token);
      self->handler_(*self->app_, message->args, message->cwd);
    }
    return G_SOURCE_REMOVE;
  }

  SecondInstanceHandler handler_;
  std::filesystem::path dir_;
  AppHandle* app_ = nullptr;
  int listener_ = -1;
  guint listener_source_ = 0;
  std::map<int, std::unique_ptr<Connection>> connections_;
};

}  // namespace

std::unique_ptr<Service> single_instance_service(SecondInstanceHandler on_second_instance,
                                                 std::filesystem::path dir) {
  return std::make_unique<SingleInstance>(std::move(on_second_instance), std::move(dir));
}

}  // namespace tavro::shell

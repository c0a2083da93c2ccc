#pragma once
// Carries the one answer of a page request back to the page. Copies share
// one slot: the first answer wins, later ones are ignored, and a request that
// is dropped unanswered answers itself with an error, so a page call can
// never stay pending forever.
#include <functional>
#include <memory>
#include <string>

#include "shell/json.h"

namespace tavro::shell {

struct Answer {
  bool ok = false;
  Json value;         // when ok
  std::string error;  // when not ok
};

class Responder {
 public:
  using Sink = std::function<void(Answer)>;
  Responder() = default;
  explicit Responder(Sink sink);

  void resolve(Json value) const;
  void reject(std::string error) const;
  bool answered() const;

 private:
  struct Slot;
  std::shared_ptr<Slot> slot_;
};

}  // namespace tavro::shell

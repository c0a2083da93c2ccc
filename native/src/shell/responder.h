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
  Json value;              // when ok, unless value_text holds it
  std::string error;       // when not ok
  std::string value_text;  // when ok and not empty: the value as compact JSON text
};

class Responder {
 public:
  using Sink = std::function<void(Answer)>;
  Responder() = default;
  explicit Responder(Sink sink);

  void resolve(Json value) const;
  // Answers a value the command wrote as compact JSON text itself, for
  // answers too large to build as a JSON tree first. The text must be one
  // valid JSON value.
  void resolve_text(std::string compact_json) const;
  void reject(std::string error) const;
  bool answered() const;

 private:
  struct Slot;
  std::shared_ptr<Slot> slot_;
};

}  // namespace tavro::shell

/*
 * Funnels resolve, reject and the loss of the last copy into one call of the sink; a
 * default-constructed Responder has no slot and ignores answers.
 */
#include "shell/responder.h"

#include <atomic>

namespace tavro::shell {

struct Responder::Slot {
  Sink sink;
  std::atomic<bool> done{false};

  void answer(Answer a) {
    // Sets the flag and reads its old value in one step, so of two threads answering at once only
    // one reaches the sink.
    if (done.exchange(true)) return;
    if (sink) sink(std::move(a));
  }
  ~Slot() {
    if (!done.load()) answer({false, nullptr, "request dropped without an answer", {}});
  }
};

Responder::Responder(Sink sink) : slot_(std::make_shared<Slot>()) { slot_->sink = std::move(sink); }

void Responder::resolve(Json value) const {
  if (slot_) slot_->answer({true, std::move(value), {}, {}});
}

void Responder::resolve_text(std::string compact_json) const {
  if (slot_) slot_->answer({true, nullptr, {}, std::move(compact_json)});
}

void Responder::reject(std::string error) const {
  if (slot_) slot_->answer({false, nullptr, std::move(error), {}});
}

bool Responder::answered() const { return slot_ && slot_->done.load(); }

}  // namespace tavro::shell

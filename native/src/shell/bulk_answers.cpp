#include "shell/bulk_answers.h"

#include "platform/random_token.h"

namespace tavro::shell {

std::string BulkAnswers::put(const void* owner, std::string text) {
  std::string token = platform::random_token();
  const std::lock_guard hold(lock_);
  kept_.insert_or_assign(token, Kept{owner, std::move(text)});
  return token;
}

std::optional<std::string> BulkAnswers::take(std::string_view token, const void* owner) {
  const std::lock_guard hold(lock_);
  const auto it = kept_.find(token);
  if (it == kept_.end() || it->second.owner != owner) return std::nullopt;
  std::string text = std::move(it->second.text);
  kept_.erase(it);
  return text;
}

void BulkAnswers::drop(const void* owner) {
  const std::lock_guard hold(lock_);
  std::erase_if(kept_, [owner](const auto& entry) { return entry.second.owner == owner; });
}

std::size_t BulkAnswers::size() const {
  const std::lock_guard hold(lock_);
  return kept_.size();
}

std::string reply_text(std::string envelope, BulkAnswers& bulk, const void* owner) {
  if (envelope.size() <= kBulkAnswerBytes) return envelope;
  // The token is hex: the reply is assembled from text of our own.
  return R"({"bulk":")" + bulk.put(owner, std::move(envelope)) + R"("})";
}

}  // namespace tavro::shell

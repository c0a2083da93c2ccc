#include "shell/bulk_answers.h"

#include "platform/random_token.h"

namespace tavro::shell {

namespace {

bool continues_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::vector<std::size_t> piece_ends(std::string_view text, std::size_t limit) {
  std::vector<std::size_t> ends;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = std::min(text.size(), from + limit);
    // Back off to the start of a character cut in two (a UTF-8 character
    // is at most 4 bytes, so a limit of 4 or more always moves on).
    if (end < text.size()) {
      std::size_t start = end;
      while (start > from && continues_character(text[start])) --start;
      if (start > from) end = start;
    }
    ends.push_back(end);
    from = end;
  }
  return ends;
}

std::string BulkAnswers::put(const void* owner, std::string text, std::size_t limit) {
  std::string token = platform::random_token();
  auto ends = piece_ends(text, limit);
  kept_.insert_or_assign(token, Kept{owner, std::move(text), std::move(ends)});
  return token;
}

std::size_t BulkAnswers::pieces(std::string_view token) const {
  const auto it = kept_.find(token);
  return it == kept_.end() ? 0 : it->second.ends.size() - it->second.taken;
}

std::optional<std::string> BulkAnswers::next(std::string_view token, const void* owner) {
  const auto it = kept_.find(token);
  if (it == kept_.end() || it->second.owner != owner) return std::nullopt;
  Kept& kept = it->second;
  const std::size_t from = kept.taken == 0 ? 0 : kept.ends[kept.taken - 1];
  std::string piece = kept.text.substr(from, kept.ends[kept.taken] - from);
  if (++kept.taken == kept.ends.size()) kept_.erase(it);
  return piece;
}

void BulkAnswers::drop(const void* owner) {
  std::erase_if(kept_, [owner](const auto& entry) { return entry.second.owner == owner; });
}

std::string reply_text(std::string envelope, BulkAnswers& bulk, const void* owner) {
  if (envelope.size() <= kAnswerPieceBytes) return envelope;
  // The token is hex and the count a number: the reply is assembled from
  // text of our own.
  const std::string token = bulk.put(owner, std::move(envelope));
  return R"({"pieces":")" + token + R"(","count":)" + std::to_string(bulk.pieces(token)) + "}";
}

}  // namespace tavro::shell

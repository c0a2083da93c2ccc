// Which road an answer takes to the page: a small one in the reply, a big
// one kept under a token and taken in pieces by its own web view only.
#include "shell/bulk_answers.h"

#include <gtest/gtest.h>

#include <regex>

namespace tavro::shell {
namespace {

const int kView = 1, kOtherView = 2;
const void* const view = &kView;
const void* const other_view = &kOtherView;

std::string envelope_of(std::size_t length) {
  const std::string open = R"({"ok":true,"value":")";
  return open + std::string(length - open.size() - 2, 'x') + "\"}";
}

struct Handle {
  std::string token;
  std::size_t count = 0;
};

// The token and the number of pieces in a reply that sends the page to
// take its answer in pieces.
Handle handle_of(const std::string& reply) {
  std::smatch match;
  static const std::regex kReply(R"re(\{"pieces":"([0-9a-f]{64})","count":([0-9]+)\})re");
  EXPECT_TRUE(std::regex_match(reply, match, kReply)) << reply.substr(0, 200);
  if (match.size() < 3) return {};
  return {match[1].str(), std::stoul(match[2].str())};
}

// Takes every piece, as the page does, and joins them.
std::string take_all(BulkAnswers& bulk, const Handle& handle, const void* owner) {
  std::string joined;
  for (std::size_t i = 0; i < handle.count; ++i) {
    auto piece = bulk.next(handle.token, owner);
    EXPECT_TRUE(piece) << "piece " << i << " of " << handle.count;
    if (!piece) break;
    EXPECT_LE(piece->size(), kAnswerPieceBytes);
    joined += *piece;
  }
  return joined;
}

TEST(BulkAnswers, AnAnswerUpToThePieceSizeTravelsInTheReply) {
  BulkAnswers bulk;
  for (const std::size_t length : {std::size_t{30}, kAnswerPieceBytes}) {
    const std::string envelope = envelope_of(length);
    EXPECT_EQ(reply_text(envelope, bulk, view), envelope);
  }
  EXPECT_EQ(bulk.size(), 0u);
}

TEST(BulkAnswers, ABigAnswerIsTakenWholeInPiecesAndThenForgotten) {
  BulkAnswers bulk;
  const std::string envelope = envelope_of(16 * 1024 * 1024 + 5);
  const std::string reply = reply_text(envelope, bulk, view);
  EXPECT_LT(reply.size(), 120u);
  const Handle handle = handle_of(reply);
  // All ASCII: every piece but the last is full.
  EXPECT_EQ(handle.count, envelope.size() / kAnswerPieceBytes + 1);
  EXPECT_EQ(take_all(bulk, handle, view), envelope);
  EXPECT_EQ(bulk.next(handle.token, view), std::nullopt) << "nothing after the last piece";
  EXPECT_EQ(bulk.size(), 0u);
}

TEST(BulkAnswers, ATokenServesOnlyItsOwnViewAndNoOtherName) {
  BulkAnswers bulk;
  const std::string envelope = envelope_of(kAnswerPieceBytes + 1);
  const Handle handle = handle_of(reply_text(envelope, bulk, view));
  const Handle other = handle_of(reply_text(envelope, bulk, view));
  EXPECT_NE(handle.token, other.token);
  for (const std::string& asked :
       {std::string(), std::string("../notes/a.md"), handle.token.substr(1), handle.token + "0"})
    EXPECT_EQ(bulk.next(asked, view), std::nullopt) << asked;
  EXPECT_EQ(bulk.next(handle.token, other_view), std::nullopt);
  EXPECT_EQ(take_all(bulk, handle, view), envelope) << "a wrong asker leaves it";
}

TEST(BulkAnswers, AGoingViewTakesWhatWasKeptForIt) {
  BulkAnswers bulk;
  const std::string envelope = envelope_of(kAnswerPieceBytes + 1);
  const Handle mine = handle_of(reply_text(envelope, bulk, view));
  bulk.next(mine.token, view);  // half taken when the view goes
  const Handle kept = handle_of(reply_text(envelope, bulk, other_view));
  bulk.drop(view);
  EXPECT_EQ(bulk.size(), 1u);
  EXPECT_EQ(bulk.next(mine.token, view), std::nullopt);
  EXPECT_EQ(take_all(bulk, kept, other_view), envelope);
}

// Each piece must be valid UTF-8 on its own: a character is never cut.
TEST(PieceEnds, PiecesEndOnWholeCharactersWithinTheLimit) {
  const std::string two = "\xC3\xA9";           // é
  const std::string three = "\xE2\x82\xAC";     // €
  const std::string four = "\xF0\x9F\x98\x80";  // an emoji
  struct Case {
    std::string text;
    std::size_t limit;
    std::vector<std::size_t> ends;
  };
  const Case cases[] = {
      {"", 4, {}},
      {"abcdefghij", 4, {4, 8, 10}},
      {"abc" + two + "d", 4, {3, 6}},    // é would straddle 4
      {"a" + three + three, 4, {4, 7}},  // € fits after a
      {"ab" + three + "c", 4, {2, 6}},   // € would straddle 4
      {four + four + "x", 5, {4, 9}},    // one emoji, then the rest
      {"abc" + four, 4, {3, 7}},         // ends exactly on the text
      {std::string(10, 'x') + two, 11, {10, 12}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(piece_ends(c.text, c.limit), c.ends) << c.text << " / " << c.limit;
    std::size_t from = 0;
    for (const std::size_t end : piece_ends(c.text, c.limit)) {
      EXPECT_LE(end - from, c.limit);
      from = end;
    }
  }
}

}  // namespace
}  // namespace tavro::shell

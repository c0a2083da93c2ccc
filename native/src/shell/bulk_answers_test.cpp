// Which road an answer takes to the page: a small one in the reply, a big
// one kept under a token that only its own web view can fetch, once.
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

// The token in a reply that sends the page to fetch its answer.
std::string token_of(const std::string& reply) {
  std::smatch match;
  static const std::regex kReply(R"re(\{"bulk":"([0-9a-f]{64})"\})re");
  EXPECT_TRUE(std::regex_match(reply, match, kReply)) << reply;
  return match.size() > 1 ? match[1].str() : "";
}

TEST(BulkAnswers, AnAnswerUpToTheLimitTravelsInTheReply) {
  BulkAnswers bulk;
  for (const std::size_t length : {std::size_t{30}, kBulkAnswerBytes}) {
    const std::string envelope = envelope_of(length);
    EXPECT_EQ(reply_text(envelope, bulk, view), envelope);
  }
  EXPECT_EQ(bulk.size(), 0u);
}

TEST(BulkAnswers, ABigAnswerIsKeptAndTheReplyCarriesOnlyItsToken) {
  BulkAnswers bulk;
  const std::string envelope = envelope_of(16 * 1024 * 1024);
  const std::string reply = reply_text(envelope, bulk, view);
  // The bytes that pass through the reply's JSON road: the token only.
  EXPECT_LT(reply.size(), 100u);
  const std::string token = token_of(reply);
  EXPECT_EQ(bulk.take(token, view), envelope);
  EXPECT_EQ(bulk.take(token, view), std::nullopt) << "a token serves once";
  EXPECT_EQ(bulk.size(), 0u);
}

TEST(BulkAnswers, ATokenServesOnlyItsOwnViewAndNoOtherName) {
  BulkAnswers bulk;
  const std::string envelope = envelope_of(kBulkAnswerBytes + 1);
  const std::string token = token_of(reply_text(envelope, bulk, view));
  const std::string other = token_of(reply_text(envelope, bulk, view));
  EXPECT_NE(token, other);
  for (const std::string& asked :
       {std::string(), std::string("../notes/a.md"), token.substr(1), token + "0"})
    EXPECT_EQ(bulk.take(asked, view), std::nullopt) << asked;
  EXPECT_EQ(bulk.take(token, other_view), std::nullopt);
  EXPECT_EQ(bulk.take(token, view), envelope) << "a wrong asker leaves it";
}

TEST(BulkAnswers, AGoingViewTakesWhatWasKeptForIt) {
  BulkAnswers bulk;
  const std::string envelope = envelope_of(kBulkAnswerBytes + 1);
  reply_text(envelope, bulk, view);
  const std::string kept = token_of(reply_text(envelope, bulk, other_view));
  bulk.drop(view);
  EXPECT_EQ(bulk.size(), 1u);
  EXPECT_EQ(bulk.take(kept, other_view), envelope);
}

}  // namespace
}  // namespace tavro::shell

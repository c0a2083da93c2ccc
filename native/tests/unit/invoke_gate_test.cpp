// The checks a page call passes before anything is dispatched.
#include <gtest/gtest.h>

#include "shell/invoke_gate.h"
#include "shell/responder.h"

namespace tavro {
namespace {

// The same sixteen characters are written out in the JSON literals below, so changing this value
// alone would turn the accepted calls into "invalid key".
constexpr const char* kKey = "0123456789abcdef";
constexpr const char* kPage = "tavro://localhost/index.html";

TEST(InvokeGate, ReadsWellFormedCalls) {
  auto call = shell::read_page_call(
      R"({"key":"0123456789abcdef","cmd":"read_file","args":{"path":"/a"}})", kKey, kPage);
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->command, "read_file");
  EXPECT_EQ(call->args, Json::parse(R"({"path":"/a"})"));

  // A call without args is accepted too, and its args still read as an object.
  auto no_args = shell::read_page_call(R"({"key":"0123456789abcdef","cmd":"x"})", kKey, kPage);
  ASSERT_TRUE(no_args.has_value());
  EXPECT_TRUE(no_args->args.is_object());
}

// Even levels are objects and odd ones arrays, closed in reverse order: depth 3 gives
// {"a":[{"a":1}]}. The outermost level is an object for any depth above 0, because args that are
// an array are refused whatever their depth.
std::string nested(size_t depth, const std::string& inner = "1") {
  std::string out;
  for (size_t i = 0; i < depth; ++i) out += i % 2 ? "[" : "{\"a\":";
  out += inner;
  for (size_t i = depth; i-- > 0;) out += i % 2 ? "]" : "}";
  return out;
}

std::string message_with_args(const std::string& args) {
  return R"({"key":"0123456789abcdef","cmd":"read_file","args":)" + args + "}";
}

TEST(InvokeGate, ArgumentsNestedTooDeepAreMalformed) {
  struct Case {
    const char* name;
    std::string args;
    bool accepted;
  };
  // The last case is only two levels deep. Its string holds 500 brackets, then an escaped quote
  // and a brace, so a depth count that took the escaped quote for the string's end would go wrong.
  const Case cases[] = {
      {"at the limit", nested(shell::kMaxArgsDepth), true},
      {"one level more", nested(shell::kMaxArgsDepth + 1), false},
      {"deep enough to crash a recursive reader", nested(200000), false},
      {"brackets inside a string do not count", nested(2, "\"" + std::string(500, '[') + "\\\"{\""),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto call = shell::read_page_call(message_with_args(c.args), kKey, kPage);
    EXPECT_EQ(call.has_value(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(call.error(), "malformed call");
    }
  }
}

TEST(InvokeGate, RefusesBadCalls) {
  struct Case {
    const char* message;
    const char* uri;
    const char* error;
  };
  const Case cases[] = {
      {R"({"key":"0123456789abcdeX","cmd":"read_file"})", kPage, "invalid key"},
      {R"({"key":"0123","cmd":"read_file"})", kPage, "invalid key"},
      {R"({"cmd":"read_file"})", kPage, "invalid key"},
      {R"({"key":"0123456789abcdef","cmd":"read_file"})", "https://example.org/",
       "calls are accepted only from the app's page"},
      {R"({"key":"0123456789abcdef","cmd":"read_file"})", "tavro://localhost.evil/",
       "calls are accepted only from the app's page"},
      {R"({"key":"0123456789abcdef","cmd":7})", kPage, "malformed call"},
      {R"({"key":"0123456789abcdef","cmd":"x","args":[1]})", kPage, "malformed call"},
      {"not json", kPage, "malformed call"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto call = shell::read_page_call(c.message, kKey, c.uri);
    // Stops before error() is read, which is valid only when there is no value.
    ASSERT_FALSE(call.has_value());
    EXPECT_EQ(call.error(), c.error);
  }
}

TEST(InvokeGate, WindowsThatMayUseTheShell) {
  // Accepted are exactly "main", or "win-" followed by one or more digits and nothing else; case
  // matters.
  EXPECT_TRUE(shell::window_may_use_shell("main"));
  EXPECT_TRUE(shell::window_may_use_shell("win-1"));
  EXPECT_TRUE(shell::window_may_use_shell("win-1234"));
  EXPECT_FALSE(shell::window_may_use_shell("win-"));
  EXPECT_FALSE(shell::window_may_use_shell("win-1a"));
  EXPECT_FALSE(shell::window_may_use_shell("Main"));
  EXPECT_FALSE(shell::window_may_use_shell("other"));
}

TEST(Responder, AnswersOnceAndNeverLeavesACallPending) {
  int answers = 0;
  shell::Answer last;
  {
    shell::Responder r([&](shell::Answer a) {
      ++answers;
      last = std::move(a);
    });
    // Copies share one answered state: resolving the copy makes the later reject on r do nothing.
    shell::Responder copy = r;
    copy.resolve(1);
    r.reject("late");
    EXPECT_TRUE(r.answered());
  }
  // Counted after both copies are gone, so their destruction must not answer again.
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(last.ok);

  {
    shell::Responder dropped([&](shell::Answer a) {
      last = std::move(a);
      ++answers;
    });
  }
  // The second responder was never used, so its destruction gave the failed answer.
  EXPECT_EQ(answers, 2);
  EXPECT_FALSE(last.ok);
}

}  // namespace
}  // namespace tavro

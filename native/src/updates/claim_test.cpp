/*
 * Tests the reading of the stored time and the granting of claims, with the clock passed in as a
 * plain number so that the limits can be hit to the second. Each claim test uses its own flag,
 * which stands for a fresh process, and those that need a file use a temporary folder.
 */
#include "updates/claim.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/minisign_fixture.h"
#include "support/temp_dir.h"

namespace tavro::updates {
namespace {

TEST(Claim, ReadsTheStoredTimeLeniently) {
  // The white space cases include characters of two and three bytes at the ends. The invalid byte
  // is a literal of its own because a hex escape would otherwise take in the digits after it.
  struct Case {
    std::string content;
    std::uint64_t last;
  } cases[] = {
      {"1700000000", 1700000000},
      {"1700000000\n", 1700000000},
      {"  1700000000 \r\n", 1700000000},
      {"\u3000\u00a01700000000\u2029", 1700000000},
      {"+1700000000", 1700000000},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", 0},
      {"1234567890123456789012345", 0},
      {"-5", 0},
      {"+", 0},
      {"", 0},
      {"17000a0000", 0},
      {"1 7", 0},
      {"\xff"
       "17",
       0},
  };
  for (const auto& c : cases) EXPECT_EQ(read_last_check(c.content), c.last) << c.content;
}

TEST(Claim, GrantsOncePerProcessAndOncePerDay) {
  // With this time a stored value of 86'400 seconds earlier is just old enough and 86'399 is not.
  constexpr std::uint64_t kNow = 1'800'000'000;
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // none: no file
    bool granted;
    std::optional<std::string> after;  // the file afterwards
  } cases[] = {
      {"no file", std::nullopt, true, std::to_string(kNow)},
      {"exactly a day", std::to_string(kNow - 86'400), true, std::to_string(kNow)},
      {"a second short", std::to_string(kNow - 86'399), false, std::to_string(kNow - 86'399)},
      {"in the future", std::to_string(kNow + 10), false, std::to_string(kNow + 10)},
      {"unreadable number", "-1", true, std::to_string(kNow)},
      {"empty", "", true, std::to_string(kNow)},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    const auto config = dir.path() / "config";
    if (c.stored) {
      std::filesystem::create_directories(config);
      testing::write_all(config / "last-update-check", *c.stored);
    }
    // A new flag for each case, so that only the stored time decides the first call.
    std::atomic<bool> claimed{false};
    EXPECT_EQ(claim_update_check(claimed, config, kNow), c.granted) << c.name;
    EXPECT_EQ(testing::read_all(config / "last-update-check"), c.after.value_or("")) << c.name;
    // Every later call of the process is refused and changes nothing.
    testing::write_all(config / "last-update-check", "0");
    // The stored "0" is old enough to be granted by time, so this refusal can only come from the
    // flag.
    EXPECT_FALSE(claim_update_check(claimed, config, kNow)) << c.name;
    EXPECT_EQ(testing::read_all(config / "last-update-check"), "0") << c.name;
  }
}

TEST(Claim, WithoutAConfigurationFolderIsGrantedAndWritesNothing) {
  std::atomic<bool> claimed{false};
  // The time 5 is less than a day after 0, yet it is granted, because without a folder the
  // interval is not tested.
  EXPECT_TRUE(claim_update_check(claimed, std::nullopt, 5));
  EXPECT_TRUE(claimed.load());
}

TEST(Claim, ADayAfterAFutureTimeIsGranted) {
  testing::TempDir dir;
  testing::write_all(dir.path() / "last-update-check", "1000");
  std::atomic<bool> claimed{false};
  // Exactly 86'400 seconds after the stored 1000, the first moment that is granted.
  EXPECT_TRUE(claim_update_check(claimed, dir.path(), 1000 + 86'400));
}

TEST(Claim, OfManyConcurrentCallersExactlyOneIsGranted) {
  testing::TempDir dir;
  std::atomic<bool> claimed{false};
  std::atomic<int> granted{0};
  std::vector<std::thread> threads;
  // No time is stored at the start, so the interval allows the claim and the shared flag alone
  // must hold back the other seven.
  for (int i = 0; i < 8; ++i)
    threads.emplace_back(
        [&] { granted += claim_update_check(claimed, dir.path(), 1'000'000) ? 1 : 0; });
  for (auto& t : threads) t.join();
  EXPECT_EQ(granted.load(), 1);
}

}  // namespace
}  // namespace tavro::updates
